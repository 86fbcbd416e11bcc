// Compiled as part of the running library: a header of the quality folder above it.
#include "quality/defect_dialog.h"
