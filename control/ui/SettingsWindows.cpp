// Loading and saving the windows' settings.
#include "DebugLogWindow.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "Settings.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace {
constexpr int DebugMinWidth = 400;
constexpr int DebugMinHeight = 400;

// One for the whole run, so that a missing credential store is reported only once.
Settings::RememberedLogin &rememberedLogin()
{
    static Settings::RememberedLogin login;
    return login;
}
} // namespace

void MainWindow::loadSettings()
{
    const Settings::MainSettings s = Settings::loadMain(rememberedLogin());
    move(s.left, s.top);
    extendedInfo = s.extendedInfo;
    readOnly = s.readOnly;
    frmEthPass->chkRember->setChecked(s.login.remember);
    if (frmEthPass->chkRember->isChecked()) {
        frmEthPass->editName->setText(s.login.name);
        frmEthPass->editPass->setText(s.login.password);
    }
}

void MainWindow::saveSettings()
{
    Settings::MainSettings s;
    // The frame's position, as move() takes it back at the next start.
    s.left = x();
    s.top = y();
    s.extendedInfo = extendedInfo;
    s.readOnly = readOnly;
    s.login.remember = frmEthPass->chkRember->isChecked();
    s.login.name = frmEthPass->editName->text();
    s.login.password = frmEthPass->editPass->text();
    Settings::saveMain(rememberedLogin(), s);
}

void DebugLogWindow::readPlacement()
{
    const Settings::DebugPlacement p = Settings::loadDebugPlacement();
    move(p.x, p.y);
    resize(std::max(p.width, DebugMinWidth), std::max(p.height, DebugMinHeight));
    // Checking the box runs its handler, so a stored choice takes effect at once.
    chkStayOnTop->setChecked(p.stayOnTop);
}

void DebugLogWindow::writePlacement()
{
    Settings::saveDebugPlacement({x(), y(), width(), height(), chkStayOnTop->isChecked()});
}
