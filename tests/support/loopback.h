#pragma once
// Loopback peers for network tests.
#include <QtGlobal>

// A loopback port nothing listens on (a connection to it is refused at once).
quint16 closedLoopbackPort();
