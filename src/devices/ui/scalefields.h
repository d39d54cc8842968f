#pragma once
// The four scale fields that "Подключить весы" and the settings dialog share: protocol, port,
// speed and time-out; their lists, their typing rules and their values.
#include "devices/scaleconnection.h"

#include <QString>

class QComboBox;
class QSpinBox;
class QWidget;

struct ScaleFields {
    QComboBox *protocol = nullptr;
    QComboBox *port = nullptr;   // editable
    QComboBox *baudRate = nullptr;
    QSpinBox *timeout = nullptr;

    // Fills the lists: the protocols, the machine's serial ports (sorted by name) and the
    // speeds (with an empty item at the end when asked); sets the typing rules. Nothing is
    // chosen afterwards.
    void setUp(bool emptySpeed);
    // Shows the values: the protocol item of that code (none when there is none), the port
    // text, the speed item equal without regard to case (none when there is none), and the
    // time-out (25 when outside 25..255).
    void show(const ScalePortSettings &settings);
    ScalePortSettings value() const;

    // The machine's serial ports, sorted by name.
    static QStringList systemPorts();
};
