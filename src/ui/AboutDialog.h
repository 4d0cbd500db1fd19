#pragma once

#include <QDialog>
#include <QMargins>

class QFrame;
class QLabel;
class QPushButton;

// The About box. Its layout is designed at 120 pixels per inch and scaled to the
// screen's resolution; it opens in the middle of the screen.
class TAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutDlg(QWidget* owner);

    QFrame* Bevel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QPushButton* OKBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // Centres the box by its outer frame on the screen.
    void CentreOnScreen();
    QMargins placedFrame_;  // the frame the box was last centred with
};

// The dialog while About1Click runs, else null.
extern TAboutDlg* AboutDlg;
