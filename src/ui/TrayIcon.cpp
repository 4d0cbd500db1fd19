#include "ui/TrayIcon.h"

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

void TrayIcon::SetActive(bool active) { active_ = active; }
