/*
 * Edits the two list options held in a ListOptions that the dialog does not own. showEvent copies
 * the stored flags into the check boxes each time the dialog appears, and OK copies the boxes back
 * before accepting. Cancel leaves the options untouched, so the next showing reloads the stored
 * values and drops any unsaved clicks. The layout is fixed in pixels, with one adjustment for
 * wider system fonts.
 */
#include "OptionsDialog.h"

#include "Fonts.h"
#include "ListOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

OptionsDialog::OptionsDialog(ListOptions *options, QWidget *parent)
    : QDialog(parent), m_options(options)
{
    setWindowTitle(QStringLiteral("Options."));
    setFont(formFont());
    setFixedSize(385, 115);

    auto *netfinderGroup = new QGroupBox(QStringLiteral("Netfinder."), this);
    netfinderGroup->setGeometry(8, 8, 369, 57);
    m_extendedInfoCheck
        = new QCheckBox(QStringLiteral("Show extended information."), netfinderGroup);
    m_extendedInfoCheck->setGeometry(8, 24, 161, 17);
    m_readOnlyCheck = new QCheckBox(QStringLiteral("Lock Settings."), netfinderGroup);
    m_readOnlyCheck->setGeometry(176, 24, 185, 17);
    // Where the system's font is wider than the design's, the first box grows and pushes the
    // second along instead of cutting its text.
    const int firstWidth = std::max(161, m_extendedInfoCheck->sizeHint().width());
    m_extendedInfoCheck->resize(firstWidth, 17);
    // Example: a first box whose hint is 200 pixels gives firstWidth 200, so secondX is max(176,
    // 215) = 215 and the second box keeps 369 - 8 - 215 = 146 pixels. At the design width of 161,
    // the values stay at 176 and 185.
    const int secondX = std::max(176, 8 + firstWidth + 7);
    m_readOnlyCheck->setGeometry(secondX, 24, 369 - 8 - secondX, 17);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(104, 80, 75, 25);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setGeometry(208, 80, 75, 25);
    connect(m_okButton, &QPushButton::clicked, this, &OptionsDialog::applyOptions);
    connect(m_cancelButton, &QPushButton::clicked, this, &OptionsDialog::reject);

    m_extendedInfoCheck->setObjectName(QStringLiteral("extendedInfoCheck"));
    m_readOnlyCheck->setObjectName(QStringLiteral("readOnlyCheck"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_extendedInfoCheck);
    setTabOrder(m_extendedInfoCheck, m_readOnlyCheck);
    // Escape and the title bar's close button reject, which changes nothing.
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The boxes are loaded on every show, not in the constructor, so values set after construction
    // appear, such as settings loaded on the main window's first showing.
    m_extendedInfoCheck->setChecked(m_options->extendedInfo);
    m_readOnlyCheck->setChecked(m_options->readOnly);
}

void OptionsDialog::applyOptions()
{
    // The flags are written before accept(), so anything that reacts to the dialog closing already
    // sees the new values.
    m_options->extendedInfo = m_extendedInfoCheck->isChecked();
    m_options->readOnly = m_readOnlyCheck->isChecked();
    accept();
}
