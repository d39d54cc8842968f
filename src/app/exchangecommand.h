#pragma once
// The goods exchange from the command line, for the back office's scheduled exchange:
//   tirel --load-goods FILE [--format atol|csv] [--data-dir DIR]
//   tirel --unload-goods FILE [--format atol|csv] [--data-dir DIR]
// The same loads and unloads as the windows, without them: a CSV load puts new goods at the
// top level and passes over (and lists) lines whose code is a group's; a CSV unload writes
// every good, with the header and words for codes.
#include <QTextStream>

class DataModule;
struct CommandLine;

// Prints the result message; 0 when the file was loaded or written, 1 when it was refused or
// nothing of it was kept.
int runGoodsExchange(DataModule &data, const CommandLine &cl, QTextStream &out, QTextStream &err);
