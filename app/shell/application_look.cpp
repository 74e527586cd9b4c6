/*
 * Turns a look number into the colours of the whole program. Each look is one row of kLooks, and
 * FindLook() is the lookup the public functions rest on, directly or through one another. The same
 * row feeds LookPalette(), for widgets in general, and LookStyleSheet(), which fills the places in
 * kSheet for the ribbon, the navigation frame and the status bar. ApplyApplicationLook() ties them
 * together: it clears the old sheet, makes sure of the style, then sets the palette and the new
 * sheet.
 */
#include "app/shell/application_look.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <array>
#include <utility>

#include "app/common/res_text.h"

namespace velmarq::app {
namespace {

// The colours of one look. Light looks keep dark text on light chrome; the black looks keep light
// text on dark chrome, each pair chosen for a contrast well above what body text needs.
struct LookColours {
    // The key FindLook() searches for. The rows of kLooks are filled by position and nearly all
    // fields are strings, so a field added or moved here without the same change in every row can
    // still compile and put colours in the wrong places.
    int look;
    int generation;
    bool gradient;  // the 2007 looks shade their ribbon page from top to bottom
    // The colours are kept as "#rrggbb" text, which the style sheet takes as it stands; Colour()
    // parses it where a QColor is needed.
    const char* window;
    const char* text;
    const char* base;
    const char* button;
    const char* highlight;
    const char* highlightedText;
    const char* disabledText;
    const char* tabRow;
    const char* pageTop;
    // Read only when `gradient` is true; the flat looks repeat pageTop here.
    const char* pageBottom;
    const char* panelLine;
    const char* captionText;
    const char* accent;  // the application button
    const char* accentText;
    const char* statusBar;
    const char* statusText;
};

// In the order of the theme indexes 0 to 7.
constexpr std::array<LookColours, 8> kLooks{{
    // Office 2007 Blue
    {32809, 2007, true, "#dfe8f6", "#1e395b", "#ffffff", "#e4ecf7", "#3d6fb5", "#ffffff", "#8a94a3",
     "#bfd4ee", "#f5f8fd", "#d2e1f4", "#9ebae1", "#3e5f8a", "#2f62a9", "#ffffff", "#c4d8f1",
     "#15325a"},
    // Office 2007 Black
    {32810, 2007, true, "#3a3a3a", "#f2f2f2", "#262626", "#4a4a4a", "#2f63a8", "#ffffff", "#9a9a9a",
     "#1f1f1f", "#565656", "#3a3a3a", "#6e6e6e", "#d0d0d0", "#d0661c", "#ffffff", "#1f1f1f",
     "#ececec"},
    // Office 2007 Silver
    {32811, 2007, true, "#eceef2", "#2b2b2b", "#ffffff", "#e6e9ee", "#56677f", "#ffffff", "#8f939a",
     "#d0d5dd", "#fbfcfd", "#e0e4ea", "#b2b8c3", "#4a4f58", "#56667c", "#ffffff", "#d4d8df",
     "#222222"},
    // Office 2007 Aqua
    {32812, 2007, true, "#e3f1f3", "#113d44", "#ffffff", "#dceff1", "#16707c", "#ffffff", "#7f9a9e",
     "#b4dde2", "#f4fbfc", "#cde9ed", "#8cc5cd", "#1f5d66", "#1d7f8c", "#ffffff", "#bde0e5",
     "#0e3338"},
    // Office 2010 Blue
    {32813, 2010, false, "#e9eff8", "#1d2f4a", "#ffffff", "#f0f4fa", "#2a5fa8", "#ffffff",
     "#8b95a5", "#d5e1f2", "#f6f9fd", "#f6f9fd", "#b9cbe4", "#4a5f7f", "#1e5aa6", "#ffffff",
     "#d5e1f2", "#1d2f4a"},
    // Office 2010 Black
    {32814, 2010, false, "#2b2b2b", "#f0f0f0", "#1c1c1c", "#3d3d3d", "#3c6eb4", "#ffffff",
     "#8c8c8c", "#141414", "#333333", "#333333", "#555555", "#c8c8c8", "#3c6eb4", "#ffffff",
     "#141414", "#f0f0f0"},
    // Office 2010 Silver
    {32815, 2010, false, "#f2f3f5", "#262626", "#ffffff", "#f7f7f8", "#617388", "#ffffff",
     "#8f9297", "#e3e6ea", "#fbfbfc", "#fbfbfc", "#c7ccd3", "#555a61", "#4f5f73", "#ffffff",
     "#e3e6ea", "#262626"},
    // Office 2013
    {32816, 2013, false, "#ffffff", "#262626", "#ffffff", "#fafafa", "#2b579a", "#ffffff",
     "#8c8c8c", "#ffffff", "#f7f7f7", "#f7f7f7", "#d4d4d4", "#5c5c5c", "#2b579a", "#ffffff",
     "#2b579a", "#ffffff"},
}};

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it. Callers must handle nullptr, the answer for a number without a row.
const LookColours* FindLook(int lookId) {
    const auto found =
        std::find_if(kLooks.begin(), kLooks.end(),
                     [lookId](const LookColours& look) { return look.look == lookId; });
    return found == kLooks.end() ? nullptr : &*found;
}

// Text that is no colour gives an invalid QColor and no error, so a typing slip in the table shows
// only on screen.
QColor Colour(const char* name) {
    return QColor::fromString(QLatin1String(name));
}

// A colour laid over the chrome for hovered and pressed buttons.
QString Translucent(const char* colour, int alpha) {
    // The alpha runs from 0 to 255, so 60 is about a quarter: "#3d6fb5" with 60 becomes "rgba(61,
    // 111, 181, 60)".
    const QColor c = Colour(colour);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha);
}

// The sheet with its "@name@" places filled in.
constexpr const char* kSheet = R"(
QWidget#velmarqRibbon { background: @tabRow@; }
QWidget#velmarqRibbon QTabBar#ribbonTabs { background: transparent; }
QWidget#velmarqRibbon QTabBar#ribbonTabs::tab {
  background: transparent; color: @text@; padding: 4px 14px; margin-top: 3px;
  border: 1px solid transparent; border-bottom: none;
  border-top-left-radius: 3px; border-top-right-radius: 3px; }
QWidget#velmarqRibbon QTabBar#ribbonTabs::tab:selected {
  background: @pageTop@; color: @text@; border-color: @panelLine@; }
QWidget#velmarqRibbon QTabBar#ribbonTabs::tab:hover:!selected { background: @hover@; }
QWidget#velmarqRibbon QStackedWidget#ribbonPages {
  background: @pageBrush@; border-top: 1px solid @panelLine@; border-bottom: 1px solid @panelLine@; }
QWidget#velmarqRibbon QFrame#ribbonPanel { background: transparent; border-right: 1px solid @panelLine@; }
QWidget#velmarqRibbon QLabel#ribbonPanelCaption { color: @captionText@; background: transparent; }
QWidget#velmarqRibbon QToolButton {
  color: @text@; background: transparent; border: 1px solid transparent; border-radius: 3px; padding: 2px; }
QWidget#velmarqRibbon QToolButton#styleButton { color: @text@; padding: 3px 8px; }
QWidget#velmarqRibbon QToolButton:hover { background: @hover@; border-color: @highlight@; }
QWidget#velmarqRibbon QToolButton:pressed { background: @pressed@; }
QWidget#velmarqRibbon QToolButton:disabled { color: @disabledText@; }
QWidget#velmarqRibbon QToolButton#applicationButton {
  background: @accent@; color: @accentText@; font-weight: bold; padding: 3px 10px; margin: 3px 4px 0px 2px;
  border: 1px solid @accent@; border-bottom: none; border-radius: 0px;
  border-top-left-radius: 3px; border-top-right-radius: 3px; }
QWidget#velmarqRibbon QToolButton#applicationButton:hover { background: @accentHover@; }
QWidget#velmarqRibbon QToolButton#applicationButton::menu-indicator { image: none; width: 0px; }
QFrame#navigationFrame { border: none; border-right: 1px solid @panelLine@; }
QStatusBar#velmarqStatusBar { background: @statusBar@; color: @statusText@; }
QStatusBar#velmarqStatusBar::item { border: none; }
QStatusBar#velmarqStatusBar QLabel { color: @statusText@; background: transparent; padding: 0px 6px; }
QStatusBar#velmarqStatusBar QProgressBar {
  background: @base@; border: 1px solid @panelLine@; border-radius: 2px; padding: 1px; }
QStatusBar#velmarqStatusBar QProgressBar::chunk { background: @highlight@; border-radius: 1px; }
QStatusBar#velmarqStatusBar QToolButton {
  color: @statusText@; background: transparent; border: 1px solid transparent; border-radius: 3px; padding: 1px 6px; }
QStatusBar#velmarqStatusBar QToolButton:hover { background: @statusHover@; border-color: @statusText@; }
QStatusBar#velmarqStatusBar QToolButton:disabled { color: @statusDisabled@; }
)";

}  // namespace

bool IsApplicationLook(int lookId) {
    return FindLook(lookId) != nullptr;
}

// The index is the distance of the found row from the start of the table: 32813 is the fifth row
// and gives 4. Since 0 also belongs to the first look, IsApplicationLook() is what tells an
// unknown number from that look. Reordering kLooks changes these indexes, and with them the
// meaning of any index already saved.
int ThemeIndexOfLook(int lookId) {
    const LookColours* look = FindLook(lookId);
    return look ? static_cast<int>(look - kLooks.data()) : 0;
}

int LookGeneration(int lookId) {
    const LookColours* look = FindLook(lookId);
    return look ? look->generation : 0;
}

// An unknown number has generation 0 and so gets the text, like the looks before 2013.
QString ApplicationButtonLabelOfLook(int lookId) {
    constexpr int kFileText = 59393;
    return LookGeneration(lookId) == 2013 ? QString() : ResText(kFileText);
}

// An unknown number gives a default-constructed palette, with none of the table's colours in it.
QPalette LookPalette(int lookId) {
    const LookColours* look = FindLook(lookId);
    if (!look) {
        return {};
    }
    const QColor window = Colour(look->window);
    const QColor button = Colour(look->button);
    const QColor text = Colour(look->text);
    const QColor disabled = Colour(look->disabledText);
    // This constructor derives the remaining roles, such as the light and dark shades of button
    // edges, from the two colours. It has to come first, as the calls below replace some of what
    // it fills in.
    QPalette palette(button, window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::BrightText}) {
        // Without a colour group, setColor() writes the active, inactive and disabled groups
        // alike. That is why the disabled colours are set at the end; set earlier, they would be
        // overwritten here.
        palette.setColor(role, text);
    }
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, Colour(look->base));
    // Alternate rows of a list take the window colour. In the 2013 look base and window are both
    // "#ffffff", so such rows do not stand out.
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, Colour(look->base));
    palette.setColor(QPalette::Highlight, Colour(look->highlight));
    palette.setColor(QPalette::HighlightedText, Colour(look->highlightedText));
    // Light text means a dark look, where the highlight colour is too dim for a link: lighter(150)
    // raises "#2f63a8", whose strongest channel is 168, until that channel is 252. A factor of 100
    // leaves the colour unchanged in the other looks.
    palette.setColor(QPalette::Link,
                     Colour(look->highlight).lighter(text.lightness() > 128 ? 150 : 100));
    palette.setColor(QPalette::PlaceholderText, disabled);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        // Only these three roles are greyed when disabled; tool tips and bright text keep the
        // normal text colour.
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

QString LookStyleSheet(int lookId) {
    const LookColours* look = FindLook(lookId);
    if (!look) {
        return {};
    }
    // The page alone gets the gradient. The selected tab is filled with plain @pageTop@, the
    // gradient's first colour, so the tab runs into the page below it without a visible step.
    const QString pageBrush =
        look->gradient
            ? QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2)")
                  .arg(QLatin1String(look->pageTop), QLatin1String(look->pageBottom))
            : QLatin1String(look->pageTop);
    // The status bar is judged by its own text, since it can differ from the rest of the look: the
    // 2013 look has dark text on white elsewhere but white text on a blue status bar.
    const bool lightStatusText = Colour(look->statusText).lightness() > 128;
    // Every place named in kSheet needs an entry here; one left out would stay in the sheet as
    // "@name@", which is not valid style sheet text. With light status text, hovering lays white
    // over the bar, and disabled text is the status text darkened, white becoming about "#9f9f9f".
    const std::pair<const char*, QString> places[] = {
        {"@tabRow@", QLatin1String(look->tabRow)},
        {"@text@", QLatin1String(look->text)},
        {"@pageTop@", QLatin1String(look->pageTop)},
        {"@pageBrush@", pageBrush},
        {"@panelLine@", QLatin1String(look->panelLine)},
        {"@captionText@", QLatin1String(look->captionText)},
        {"@highlight@", QLatin1String(look->highlight)},
        {"@hover@", Translucent(look->highlight, 60)},
        {"@pressed@", Translucent(look->highlight, 120)},
        {"@disabledText@", QLatin1String(look->disabledText)},
        {"@accent@", QLatin1String(look->accent)},
        {"@accentHover@", Colour(look->accent).lighter(115).name()},
        {"@accentText@", QLatin1String(look->accentText)},
        {"@statusBar@", QLatin1String(look->statusBar)},
        {"@statusText@", QLatin1String(look->statusText)},
        {"@statusHover@", Translucent(lightStatusText ? "#ffffff" : look->highlight, 60)},
        {"@statusDisabled@", lightStatusText ? Colour(look->statusText).darker(160).name()
                                             : QLatin1String(look->disabledText)},
        {"@base@", QLatin1String(look->base)},
    };
    // The object names are written out inside kSheet, so a change to kRibbonObjectName or
    // kStatusBarObjectName has to be made there too, or the rules no longer match their widgets.
    QString sheet = QString::fromLatin1(kSheet);
    for (const auto& [name, value] : places) {
        // The "@" on both sides keeps names apart that begin alike: replacing "@accent@" leaves
        // "@accentHover@" and "@accentText@" untouched.
        sheet.replace(QLatin1String(name), value);
    }
    return sheet;
}

bool ApplyApplicationLook(QApplication& application, int lookId) {
    // The test comes before the first change, so a refused number leaves the present look in
    // place.
    if (!IsApplicationLook(lookId)) {
        return false;
    }
    // The style sheet wraps the style in one of its own; without it the style shows its name.
    application.setStyleSheet({});
    // Going from one look to another finds Fusion already set and keeps the style object. A newly
    // created style passes into the application's ownership.
    if (application.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    // The palette follows the style, because a style can bring default colours of its own. The
    // sheet goes back on last, over the finished style and palette.
    QApplication::setPalette(LookPalette(lookId));
    application.setStyleSheet(LookStyleSheet(lookId));
    return true;
}

}  // namespace velmarq::app
