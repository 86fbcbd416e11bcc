// Compiled as part of the database library, which has no widgets.
#include <QWidget>
