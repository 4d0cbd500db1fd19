#include "ui/AboutDialog.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/InfoDialog.h"

TAboutDlg* AboutDlg = nullptr;

namespace {

// The layout's pixels are meant for 120 pixels per inch.
double LayoutScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return dpi / 120.0;
}

QLabel* MakeText(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The layout's faces, each followed by faces of the same width found on Linux
// desktops (the metric-compatible ones first).
QFont LayoutFont(const QStringList& families, int height, bool bold, double scale) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * scale))));
    font.setBold(bold);
    return font;
}

const QStringList kSerif{QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                         QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif Condensed")};
const QStringList kSystem{QStringLiteral("System"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans")};

// A text of fixed size shows whole: where the face that stands in for the layout's
// runs wider, the text gets smaller rather than cut off.
void FitToWidth(QLabel* label) {
    QFont font = label->font();
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (size > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width() - 2) {
        font.setPixelSize(--size);
    }
    label->setFont(font);
}

}  // namespace

TAboutDlg::TAboutDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("About"));
    const double scale = LayoutScale();
    const auto px = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
    const auto place = [&px](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(px(left), px(top), px(width), px(height));
    };

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    place(Bevel1, 12, 12, 365, 177);

    StaticText1 = MakeText(this, "StaticText1", QStringLiteral("Vostel v1.6"));
    StaticText1->setFont(LayoutFont(kSerif, 22, true, scale));
    place(StaticText1, 14, 14, 361, 29);

    StaticText2 =
        MakeText(this, "StaticText2", QStringLiteral("32-bit Multithreaded Chat for Windows"));
    StaticText2->setFont(LayoutFont(kSerif, 18, true, scale));
    place(StaticText2, 14, 44, 361, 24);

    StaticText3 = MakeText(this, "StaticText3", QStringLiteral("Thank you for selecting Vostel !"));
    StaticText3->setFont(LayoutFont(kSystem, 13, false, scale));
    QPalette navy = StaticText3->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    StaticText3->setPalette(navy);
    place(StaticText3, 14, 74, 361, 24);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    place(OKBtn, 151, 106, 93, 30);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    StaticText4 =
        MakeText(this, "StaticText4", QStringLiteral("Copyright (C) the Vostel developers"));
    place(StaticText4, 14, 144, 361, 20);
    StaticText5 =
        MakeText(this, "StaticText5", QStringLiteral("Reports and ideas: the Vostel project"));
    place(StaticText5, 14, 166, 361, 20);

    for (QLabel* text : {StaticText1, StaticText2, StaticText3, StaticText4, StaticText5}) {
        FitToWidth(text);
    }
    // The OK button comes first in the tab order and so has the focus; the texts
    // take no focus.
    OKBtn->setFocus();
    setFixedSize(px(389), px(201));
    PlaceOverOwner(this, owner);
}

void TAboutDlg::showEvent(QShowEvent* event) {
    CentreOnScreen();
    QDialog::showEvent(event);
}

bool TAboutDlg::event(QEvent* event) {
    const bool result = QDialog::event(event);
    // The window manager's frame is known only once it has framed the box, which
    // moves or sizes the window; the box is placed again when its frame turns out
    // other than the one it was placed with. A move by the user changes no frame.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) &&
        isVisible() && windowHandle() != nullptr &&
        windowHandle()->frameMargins() != placedFrame_) {
        CentreOnScreen();
    }
    return result;
}

void TAboutDlg::CentreOnScreen() {
    // The box opens in the middle of the whole screen by its outer frame, wherever
    // its owner is, never with its top-left corner off the screen. Until the window
    // manager has framed it, the owner's frame stands in for its own.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QWindow* window = windowHandle();
    placedFrame_ = window != nullptr && isVisible() ? window->frameMargins() : QMargins();
    const QSize outer = placedFrame_.isNull() ? OuterSize(this) : size().grownBy(placedFrame_);
    const QRect area = screen->geometry();
    // A window's position is that of its frame.
    move(std::max(area.x(), area.x() + (area.width() - outer.width()) / 2),
         std::max(area.y(), area.y() + (area.height() - outer.height()) / 2));
}
