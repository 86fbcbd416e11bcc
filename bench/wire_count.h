#pragma once

#include <QtGlobal>

// The data segments this process has sent so far over its TCP connections to `port` of this computer, as the
// kernel counts them; -1 where it cannot tell. The terminal's driver sends each request whole and waits for its
// answer before the next, so the difference over an action is the round trips the action made, the ones the
// driver adds on its own included.
qint64 SegmentsSentTo(int port);
