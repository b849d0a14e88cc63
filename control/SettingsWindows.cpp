// Loading and saving the windows' settings.
#include "DebugForm.h"
#include "Main.h"
#include "NetworkPass.h"
#include "Settings.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace {
constexpr int DebugMinWidth = 400;
constexpr int DebugMinHeight = 400;

// One for the whole run, so that a missing credential store is reported only once.
Settings::TRememberedLogin &rememberedLogin()
{
    static Settings::TRememberedLogin login;
    return login;
}
} // namespace

void TfrmMain::LoadSettings()
{
    const Settings::TMainSettings s = Settings::LoadMain(rememberedLogin());
    move(s.Left, s.Top);
    ExtendedInfo = s.ExtendedInfo;
    ReadOnly = s.ReadOnly;
    frmEthPass->chkRember->setChecked(s.Login.Remember);
    if (frmEthPass->chkRember->isChecked()) {
        frmEthPass->editName->setText(s.Login.Name);
        frmEthPass->editPass->setText(s.Login.Password);
    }
}

void TfrmMain::SaveSettings()
{
    Settings::TMainSettings s;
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

void TfrmDebug::ReadPlacement()
{
    const Settings::TDebugPlacement p = Settings::LoadDebugPlacement();
    move(p.X, p.Y);
    resize(std::max(p.Width, DebugMinWidth), std::max(p.Height, DebugMinHeight));
    // Checking the box runs its handler, so a stored choice takes effect at once.
    chkStayOnTop->setChecked(p.StayOnTop);
}

void TfrmDebug::WritePlacement()
{
    Settings::SaveDebugPlacement({x(), y(), width(), height(), chkStayOnTop->isChecked()});
}
