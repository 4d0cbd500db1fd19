/*
 * Finds the main window's controls by object name for tests, one typed accessor per control
 * generated by a macro, so a test reaches each control the way code outside the window does. The
 * macro is undefined at the end, so including files do not see it.
 */
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtGlobal>

#include "ui/MessagePane.h"
#include "ui/TrayIcon.h"

// The main window's controls and menu items, found by their object names (the
// layout's names) as any code outside the window finds them. A missing one ends
// the test at once.
template <class T>
T* FindControl(const QObject& form, const char* name) {
    // findChild searches all descendants, not just direct children, so a control nested inside a
    // layout or a menu is found too.
    T* control = form.findChild<T*>(QLatin1String(name));
    // qFatal ends the whole process, so a renamed or missing control stops the run instead of
    // handing a null pointer to the test.
    if (control == nullptr) qFatal("the window has no %s", name);
    return control;
}

// #Name turns the accessor's own name into the object name it searches for, so the two must match;
// for example, Memo1(form) looks up a MessagePane named "Memo1".
#define VOSTEL_FORM_CONTROL(Type, Name)        \
    inline Type* Name(const QObject& form) {   \
        return FindControl<Type>(form, #Name); \
    }

VOSTEL_FORM_CONTROL(QListWidget, ListBox1)
VOSTEL_FORM_CONTROL(MessagePane, Memo1)
VOSTEL_FORM_CONTROL(QLineEdit, Edit1)
VOSTEL_FORM_CONTROL(QPushButton, Button1)
VOSTEL_FORM_CONTROL(QPushButton, Button2)
VOSTEL_FORM_CONTROL(QTimer, Timer1)
VOSTEL_FORM_CONTROL(QMenu, PopupMenu1)
VOSTEL_FORM_CONTROL(QMenu, TrayPopupMenu1)
VOSTEL_FORM_CONTROL(TrayIcon, TrayComp1)
VOSTEL_FORM_CONTROL(QAction, RefreshUserlist1)
VOSTEL_FORM_CONTROL(QAction, ClearMessages1)
VOSTEL_FORM_CONTROL(QMenu, Status1)
VOSTEL_FORM_CONTROL(QAction, StatusOnline)
VOSTEL_FORM_CONTROL(QAction, StatusAway)
VOSTEL_FORM_CONTROL(QAction, StatusDND)
VOSTEL_FORM_CONTROL(QMenu, ChangeUsername)
VOSTEL_FORM_CONTROL(QAction, ChangeUsername1)
VOSTEL_FORM_CONTROL(QAction, ChangeUsername2)
VOSTEL_FORM_CONTROL(QAction, Info1)
VOSTEL_FORM_CONTROL(QAction, About1)
VOSTEL_FORM_CONTROL(QAction, Restore1)
VOSTEL_FORM_CONTROL(QMenu, Status2)
VOSTEL_FORM_CONTROL(QAction, Status2Online)
VOSTEL_FORM_CONTROL(QAction, Status2Away)
VOSTEL_FORM_CONTROL(QAction, Status2DND)
VOSTEL_FORM_CONTROL(QAction, Exit1)

#undef VOSTEL_FORM_CONTROL
