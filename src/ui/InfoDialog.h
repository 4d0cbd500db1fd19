#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

// Places a dialog centred over its owner, outer sizes against outer sizes, with
// the halves cut toward zero. Both dialogs are placed so when they are built.
void PlaceOverOwner(QWidget* dialog, QWidget* owner);
// A dialog's outer size; before its first show, when the window system has not
// framed it yet, its owner's frame stands for its own.
QSize OuterSize(const QWidget* dialog);

// The roster as the "Full User Info" dialog lists it, one line per user in roster
// order, numbered from 1 with the separators left out. Taken once: later roster
// changes do not reach the lines.
QStringList UserInfoLines();

// The "Full User Info" dialog: one read-only memo, closed with the window's close
// command. Its layout is in pixels and is not scaled.
class TInfoDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TInfoDlg(QWidget* owner);

    QPlainTextEdit* InfoMemo = nullptr;
};

// The dialog while Info1Click runs, else null.
extern TInfoDlg* InfoDlg;
