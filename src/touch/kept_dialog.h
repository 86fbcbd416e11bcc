#pragma once

#include <QWidget>

// A window's dialogs are built once and refilled at every opening, rather than built on every touch: the dialog of
// a kind kept under `parent`, made by `build` on first use and parented to it, so it goes with its window. Only
// dialogs made here are handed out again, and never one that is open (asked for again from inside itself): a
// second one is made beside it then. Without a parent there is nothing to keep it with: `build` makes one each
// time, and the caller owns it.
template <typename Dialog, typename Build>
Dialog* KeptDialog(QWidget* parent, Build build) {
    static constexpr char kKept[] = "panelKeptDialog";
    if (parent) {
        for (Dialog* kept : parent->findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!kept->isVisible() && kept->property(kKept).toBool()) return kept;
        }
    }
    Dialog* made = build();
    if (parent) made->setProperty(kKept, true);
    return made;
}
