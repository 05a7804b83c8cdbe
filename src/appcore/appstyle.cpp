// SPDX-License-Identifier: LicenseRef-Mervak
#include "appcore/appstyle.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace Mervak {

namespace {

/*
    Qt's Turkish texts name the Return key "Dönüş", a word no keyboard here carries: the key
    reads "Enter", and so do the menus and tooltips (Ctrl+Enter). Asked before Qt's own
    texts, this answers for that one key name only.
*/
class KeyNameTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // Qt asks the translators from the last installed to the first and takes the first text that
    // is not empty. This one answers "Enter" only for the context "QShortcut" with the source text
    // "Return". Every other text gets an empty string, so Qt falls through to the loaded qtbase
    // file.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Return") == 0)
            return QStringLiteral("Enter");
        return {};
    }
    // No file is ever loaded into this translator, so the base class would call it empty. It still
    // answers one text, so it always reports that it is not empty.
    bool isEmpty() const override { return false; }
};

// Rules reach widgets through their object names (headerPanel, menuButton, searchBar, searchEdit,
// legendPanel, footerPanel and others), so renaming a widget drops its look. The grid and window
// colours are written here as literals that match AppColors (for example rgb(61,65,74) is
// GridHeader), so a colour change must be made in both places. The focus rules widen a border and
// shrink the padding or margin by the same amount: a push button goes from a 1px border with 4px
// 14px padding to a 2px border with 3px 13px padding, so its outer size stays the same.
const char StyleSheet[] = R"(
QMainWindow, QDialog { background: #f4f1f8; }
QToolTip { color: #ffffff; background: #4a2466; border: 1px solid #2b1242; }

/* header and its labels */
QFrame#headerPanel {
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #351850, stop:0.55 #5a2c7a,
                                stop:1 #6a358e);
    border: none; border-radius: 6px;
}
QFrame#headerPanel QLabel { color: #ffffff; background: transparent; }
QFrame#headerPanel QLabel[role="caption"] { color: #d9c6ea; }
QFrame#sessionHeader { background: transparent; }

/* split menu button */
QToolButton#menuButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8a52b0, stop:1 #5d2f7c);
    border: 1px solid #c9a9e0; border-radius: 6px; color: #ffffff;
}
QToolButton#menuButton:hover { background: #9b5cc4; }
QToolButton#menuButton:pressed { background: #4a2466; }
QToolButton#menuButton::menu-button { border-left: 1px solid #c9a9e0; width: 18px; }
QToolButton#menuButton:focus { border: 2px solid #f0c040; }

/* search bar */
QFrame#searchBar {
    background: #e8e0f0; border: 1px solid #c4b3d6; border-top-color: #a58cbd;
    border-radius: 4px;
}
QLineEdit#searchEdit {
    background: #ffffff; border: 1px solid #9b7bb8; border-radius: 3px; padding: 0 4px;
    selection-background-color: #9b5cc4;
}
QLineEdit#searchEdit:focus { border: 2px solid #7d45a3; }
QLineEdit#searchEdit:disabled { background: #ece8f0; color: #777777; }
QToolButton#clearButton, QToolButton#searchButton {
    background: transparent; border: 1px solid transparent; border-radius: 3px;
}
QToolButton#clearButton:hover, QToolButton#searchButton:hover {
    background: #d8c8e8; border-color: #9b7bb8;
}
/* icon-only buttons: the focus must show, they have no text to underline */
QToolButton#clearButton:focus, QToolButton#searchButton:focus {
    border: 2px solid #7d45a3; background: #efe6f7;
}

/* buttons */
QPushButton {
    color: #ffffff; font-weight: bold; padding: 4px 14px; border-radius: 4px;
    border: 1px solid #3b1c58;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8a52b0, stop:1 #5d2f7c);
}
QPushButton:hover { background: #9b5cc4; }
QPushButton:pressed { background: #4a2466; }
QPushButton:disabled { background: #b7a6c6; color: #efe9f4; border-color: #a08db3; }
/* the keyboard's place shows in the house colours: gold on the purple buttons, purple on
   the light fields and lists; the frames keep their width so nothing moves */
QPushButton:focus { border: 2px solid #f0c040; padding: 3px 13px; }

QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QPlainTextEdit, QTextEdit {
    background: #ffffff; border: 1px solid #a995bd; border-radius: 3px;
    selection-background-color: #9b5cc4;
}
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QDateEdit:focus,
QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid #7d45a3; }
QCheckBox, QRadioButton {
    spacing: 6px; border: 1px solid transparent; border-radius: 3px; padding: 1px 3px;
}
QCheckBox:focus, QRadioButton:focus { border: 1px solid #7d45a3; background: #efe6f7; }

QMenu { background: #ffffff; border: 1px solid #7d45a3; padding: 3px; }
QMenu::item { padding: 6px 26px 6px 22px; }
QMenu::item:selected { background: #9b5cc4; color: #ffffff; }
QMenu::separator { height: 1px; background: #d7c9e4; margin: 3px 6px; }

/* grids */
QTableView, QTreeView {
    background: rgb(239,239,239); alternate-background-color: rgb(255,255,255);
    gridline-color: #d4d4d4; selection-background-color: rgb(210,240,249);
    selection-color: #000000; border: 1px solid #b9aacb; margin: 1px;
}
QTableView:focus, QTreeView:focus { border: 2px solid #7d45a3; margin: 0; }
QHeaderView::section {
    background: rgb(61,65,74); color: #ffffff; font-family: Arial; font-size: 13px;
    font-weight: bold; padding: 4px; border: none; border-right: 1px solid #555a66;
    border-bottom: 1px solid #2d3038;
}
QTableCornerButton::section { background: rgb(66,66,66); border: none; }
QHeaderView::section:vertical { background: rgb(66,66,66); }

/* status legend and footer */
QFrame#legendPanel { background: #ece6f2; border-top: 1px solid #cbbcdb; }
QFrame#legendPanel QLabel {
    color: rgb(67,76,88); font-family: "MS Sans Serif"; font-size: 11px; font-weight: bold;
}
QFrame#footerPanel {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a2466, stop:1 #351850);
    border: none; border-radius: 4px;
}
QFrame#footerPanel QLabel { color: #ffffff; }

QProgressBar {
    border: 1px solid #7d45a3; border-radius: 3px; background: #ffffff; text-align: center;
}
QProgressBar::chunk { background: #8a52b0; }

QScrollBar:vertical { background: #eee9f3; width: 14px; margin: 0; }
QScrollBar::handle:vertical { background: #b89bd0; min-height: 24px; border-radius: 5px; margin: 2px; }
QScrollBar:horizontal { background: #eee9f3; height: 14px; margin: 0; }
QScrollBar::handle:horizontal { background: #b89bd0; min-width: 24px; border-radius: 5px; margin: 2px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
)";

} // namespace

// Builds a new QString from the UTF-8 literal on every call.
QString appStyleSheet()
{
    return QString::fromUtf8(StyleSheet);
}

// The font is taken by value, so the caller's font is left untouched; family and other attributes
// carry over. Setting a pixel size replaces any point size. For example, resizedFont(f, 16) gives
// f's face at 16px and bold, because bold defaults to true.
QFont resizedFont(QFont inherited, int pixelSize, bool bold)
{
    inherited.setPixelSize(pixelSize);
    inherited.setBold(bold);
    return inherited;
}

namespace {

// The captions of dialog buttons say what they do; the generic icons some desktops add
// (a tick on "Tamam", a cross on "Vazgeç") only add noise, and their order is the program's.
class PlainButtonsStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // Only two hints are overridden; every other hint goes to the wrapped base style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // A value of 0 means false, so button boxes draw their buttons without the standard icons.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        // Dealers know the buttons in one order ("Evet" before "Hayır", "Gönder" before
        // "Kapat"); the row keeps it on desktops that would turn it round.
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        // Any other hint goes to Fusion when Fusion was available, or to the default style that
        // QProxyStyle builds otherwise.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The substitutions go in first, so the fonts named below and in the sheet resolve on machines
// without those faces. After that come the style, the palette, the application font and the style
// sheet.
bool applyAppStyle(QApplication &app)
{
    // Tahoma is the program's face; machines without it take a close sans face.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
    // "MS Sans Serif" is the face the legend labels ask for in the style sheet.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
    // Arial is asked for by the grid header sections. Here Nimbus Sans is tried before DejaVu
    // Sans, the reverse of the two lines above.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});

    // QStyleFactory::create returns null when no Fusion style is available. In that case no style
    // is installed, but the palette, font and sheet below are still applied and the function
    // returns false.
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    // The proxy takes ownership of the Fusion style, and the application takes ownership of the
    // proxy.
    if (fusion)
        app.setStyle(new PlainButtonsStyle(fusion));

    // Colours not set below keep the values the application's palette holds at this point.
    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, AppColors::Window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, AppColors::GridAlternate);
    // This is the same colour as the sheet's selection background and selected menu items.
    palette.setColor(QPalette::Highlight, QColor(0x9b, 0x5c, 0xc4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Button, QColor(0xe6, 0xdc, 0xef));
    // This matches the QToolTip background in the style sheet, so tooltips look the same whether
    // or not a sheet rule paints them.
    palette.setColor(QPalette::ToolTipBase, QColor(0x4a, 0x24, 0x66));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    app.setPalette(palette);

    // Every widget inherits a bold 13px face unless it sets its own font. resizedFont keeps bold
    // by default for the same reason.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    app.setFont(font);

    // The sheet is set last; where one of its rules applies, it takes precedence over the palette
    // colours.
    app.setStyleSheet(appStyleSheet());
    return fusion != nullptr;
}

// Qt's own translations folder is tried before the translations folder beside the executable, and
// the search stops at the first folder that loads. QTranslator builds file names from "qtbase",
// the "_" prefix and the locale's UI languages, for example qtbase_tr_TR and then qtbase_tr.
bool installQtTranslations(QApplication &app)
{
    const QStringList folders{
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
    };
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (const QString &folder : folders) {
        // The application is the parent, so a translator that loads stays alive for as long as the
        // application does.
        auto *translator = new QTranslator(&app);
        if (translator->load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            // Installed later, asked first.
            QCoreApplication::installTranslator(new KeyNameTexts(&app));
            return true;
        }
        // A translator that failed to load is freed at once rather than left under the
        // application.
        delete translator;
    }
    return false;
}

} // namespace Mervak
