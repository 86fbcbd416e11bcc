// Compiled as part of the touch widgets: the platform lies below them.
#include "platform/notifier.h"
