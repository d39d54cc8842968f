// Built from every object of the engine library and nothing of the windows: the link fails
// when an engine or db file reaches Qt Gui or Widgets.
int main()
{
    return 0;
}
