/*
 * Keeps one process-wide pointer to the current notifier and falls back to a printer on standard
 * error while that pointer is null, so Notify() has an object to return at any time.
 */
#include "platform/notifier.h"

#include <cstdio>

namespace {

// Used before the screens install their own, and by tools without a display.
class StandardErrorNotifier : public Notifier {
  public:
    BoxAnswer show(BoxIcon, const QString& title, const QString& text, BoxButtons buttons) override {
        std::fprintf(stderr, "[%s] %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
    }
    void setBusy(bool) override {}
};

Notifier*& installed() {
    static Notifier* notifier = nullptr;
    return notifier;
}

}  // namespace

Notifier& Notify() {
    static StandardErrorNotifier fallback;
    return installed() ? *installed() : fallback;
}

void SetNotifier(Notifier* notifier) {
    // Only the pointer is kept and nothing is deleted here: the caller's notifier must outlive its
    // installation.
    installed() = notifier;
}

void ShowMessage(BoxIcon icon, const QString& title, const QString& text) {
    Notify().show(icon, title, text, BoxButtons::Ok);
}
