// Compiled as part of the touch widgets, which stand beside the database, not on it.
#include "database/db_session.h"
