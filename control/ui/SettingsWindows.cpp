// Loading and saving the windows' settings.
#include "DebugLogWindow.h"
#include "MainWindow.h"
#include "LoginDialog.h"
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

void MainWindow::LoadSettings()
{
    const Settings::MainSettings s = Settings::LoadMain(rememberedLogin());
    move(s.Left, s.Top);
    ExtendedInfo = s.ExtendedInfo;
    ReadOnly = s.ReadOnly;
    frmEthPass->chkRember->setChecked(s.Login.Remember);
    if (frmEthPass->chkRember->isChecked()) {
        frmEthPass->editName->setText(s.Login.Name);
        frmEthPass->editPass->setText(s.Login.Password);
    }
}

void MainWindow::SaveSettings()
{
    Settings::MainSettings s;
    // The frame's position, as move() takes it back at the next start.
    s.Left = x();
    s.Top = y();
    s.ExtendedInfo = ExtendedInfo;
    s.ReadOnly = ReadOnly;
    s.Login.Remember = frmEthPass->chkRember->isChecked();
    s.Login.Name = frmEthPass->editName->text();
    s.Login.Password = frmEthPass->editPass->text();
    Settings::SaveMain(rememberedLogin(), s);
}

void DebugLogWindow::ReadPlacement()
{
    const Settings::DebugPlacement p = Settings::LoadDebugPlacement();
    move(p.X, p.Y);
    resize(std::max(p.Width, DebugMinWidth), std::max(p.Height, DebugMinHeight));
    // Checking the box runs its handler, so a stored choice takes effect at once.
    chkStayOnTop->setChecked(p.StayOnTop);
}

void DebugLogWindow::WritePlacement()
{
    Settings::SaveDebugPlacement({x(), y(), width(), height(), chkStayOnTop->isChecked()});
}
