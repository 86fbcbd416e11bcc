/*
 * Builds the row of navigation buttons, clock and exit button on a screen and hands each widget's
 * rectangle and font size to the layout. The current screen decides the clock's look and box, and
 * which navigation button gets the selected colour. Connecting the buttons is left to the caller.
 */
#include "touch/screen_top_bar.h"

#include <QLabel>

#include "touch/design_layout.h"
#include "touch/touch_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTop = 4;
constexpr int kHeight = 56;
constexpr int kButtonFontPixels = 22;

}  // namespace

ScreenTopBar::ScreenTopBar(QWidget* screen, DesignLayout* layout, Screen current)
    : workOrderList_(new TouchButton(u"btnJakupJisi"_s, u"작업지시목록"_s, screen)),
      runningJob_(new TouchButton(u"btnDayReport"_s, u"생산작업현황"_s, screen)),
      exit_(new TouchButton(u"btnExit"_s, u"종료"_s, screen)),
      clock_(screen, current == Screen::WorkOrderList ? ScreenClock::Look::OnHighlight : ScreenClock::Look::OnScreen) {
    layout->place(workOrderList_, QRect(4, kTop, 210, kHeight), kButtonFontPixels);
    layout->place(runningJob_, QRect(218, kTop, 210, kHeight), kButtonFontPixels);
    // The list's date stands on the highlight colour in a narrower box, in smaller figures.
    if (current == Screen::WorkOrderList) {
        layout->place(clock_.date(), QRect(760, kTop, 200, kHeight), 24);
        layout->place(clock_.time(), QRect(964, kTop, 160, kHeight), 24);
    } else {
        // Both date boxes end at 960 (740 + 220 and 760 + 200), so the time box starts at 964
        // either way.
        layout->place(clock_.date(), QRect(740, kTop, 220, kHeight), 29);
        layout->place(clock_.time(), QRect(964, kTop, 160, kHeight), 29);
    }
    // Starts 4 after the time box, which ends at 964 + 160 = 1124.
    layout->place(exit_, QRect(1128, kTop, 148, kHeight), kButtonFontPixels);
    (current == Screen::WorkOrderList ? workOrderList_ : runningJob_)->setColor(ButtonColor::Selected);
}
