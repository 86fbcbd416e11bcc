#pragma once

#include <QString>

// Every message and question box the terminal shows goes through the current notifier, so that tests can
// see which box was shown with which text, and answer questions, without anything blocking.

inline const QString kAppTitle = QStringLiteral("PANEL_Torvanel");

enum class BoxIcon { None, Information, Warning, Critical, Question };
enum class BoxButtons { Ok, RetryCancel, YesNo, OkCancel };
enum class BoxAnswer { Ok, Cancel, Retry, Yes, No };

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual BoxAnswer show(BoxIcon icon, const QString& title, const QString& text, BoxButtons buttons) = 0;
    // The busy (hourglass) pointer while the database works; false restores the normal pointer.
    virtual void setBusy(bool busy) = 0;
};

Notifier& Notify();
// Installs a notifier for the whole process (the program: message boxes; tests: a recorder).
// Passing nullptr restores the fallback, which writes boxes to standard error and answers Cancel.
void SetNotifier(Notifier* notifier);

// Shorthands for the common case of a box with only an OK button.
void ShowMessage(BoxIcon icon, const QString& title, const QString& text);
