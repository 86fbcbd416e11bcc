// Compiled as part of the running library: a header of the work order folder below it.
#include "workorders/work_order_list_screen.h"
