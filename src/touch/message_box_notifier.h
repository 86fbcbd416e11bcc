#pragma once

#include "platform/notifier.h"

// Shows the terminal's boxes as modal message boxes and the busy state as the wait pointer.
class MessageBoxNotifier : public Notifier {
  public:
    BoxAnswer show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) override;
    void setBusy(bool busy) override;
};
