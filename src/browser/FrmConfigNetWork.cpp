/*
 * A modal window that shows and collects the embedded browser's proxy and custom-header settings.
 * ConfigureNetWork builds it, fills it with LoadFrom, runs it through the caller's runner or
 * exec(), and only on Accepted copies the fields back with StoreTo, puts the values in force with
 * UpdatePreferences, writes them to the engine's settings file and calls the reload callback. The
 * constructor creates every widget as a child of the window, SetUpFields fills the lists and sets
 * their limits, and BuildLayout places them. The positions in the two combo boxes double as the
 * stored type and scheme values, so the list order is part of the settings format.
 */
#include "browser/FrmConfigNetWork.h"

#include "desktop/CentrarNaTela.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "browser/BrowserNetwork.h"
#include "browser/CEFConfig.h"
#include "whatsapp/WhatsappLogging.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargin = 10;

// Each label above or beside its field, in the grid of a group box.
void addRow(QGridLayout *grid, QLabel *label, QWidget *field)
{
    // Appends the pair on a new row below the last one used, so rows appear in the order of the
    // calls.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

void disableItem(QComboBox *box, int index)
{
    // Only a QStandardItemModel, the list model a QComboBox builds for addItems, is changed; any
    // other model leaves the entry selectable. A disabled entry cannot be picked by the user, but
    // setCurrentIndex can still select it, so LoadFrom still shows a stored Autodetect or PAC
    // script value.
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model())) {
        QStandardItem *item = model->item(index);
        item->setEnabled(false);
        item->setToolTip(u"Não suportado pelo navegador"_s);
    }
}

} // namespace

// The window has a title bar, system menu and close button only, a fixed size, and stays above
// other windows. Every widget is a child of the window, so it is freed with it.
TFrmConfigNetWork::TFrmConfigNetWork(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , GroupBox1(new QGroupBox(u" Proxy "_s, this))
    , ProxyTypeLbl(new QLabel(TZaptoText::Text(Tx_NetType), this))
    , ProxyTypeCbx(new QComboBox(this))
    , PrtocolLbl(new QLabel(TZaptoText::Text(Tx_NetProtocol), this))
    , ProxySchemeCb(new QComboBox(this))
    , ProxyServerLbl(new QLabel(TZaptoText::Text(Tx_NetServer), this))
    , ProxyServerEdt(new QLineEdit(this))
    , ProxyPortLbl(new QLabel(TZaptoText::Text(Tx_NetPort), this))
    , ProxyPortEdt(new QLineEdit(u"80"_s, this))
    , ProxyUsernameLbl(new QLabel(TZaptoText::Text(Tx_NetUser), this))
    , ProxyUsernameEdt(new QLineEdit(this))
    , ProxyPasswordLbl(new QLabel(TZaptoText::Text(Tx_NetPassword), this))
    , ProxyPasswordEdt(new QLineEdit(this))
    , ProxyScriptURLLbl(new QLabel(TZaptoText::Text(Tx_NetScript), this))
    , ProxyScriptURLEdt(new QLineEdit(this))
    , ProxyByPassListLbl(new QLabel(TZaptoText::Text(Tx_NetBypass), this))
    , ProxyByPassListEdt(new QLineEdit(this))
    , MaxConnectionsPerProxyLbl(new QLabel(TZaptoText::Text(Tx_NetMaxConnections), this))
    , MaxConnectionsPerProxyEdt(new QSpinBox(this))
    , GroupBox2(new QGroupBox(TZaptoText::Text(Tx_NetHeaders), this))
    , HeaderNameLbl(new QLabel(TZaptoText::Text(Tx_NetHeaderName), this))
    , HeaderNameEdt(new QLineEdit(this))
    , HeaderValueLbl(new QLabel(TZaptoText::Text(Tx_NetHeaderValue), this))
    , HeaderValueEdt(new QLineEdit(this))
    , BntOk(new QPushButton(TZaptoText::Text(Tx_NetSave), this))
    , BntCancel(new QPushButton(TZaptoText::Text(Tx_NetCancel), this))
{
    setWindowTitle(TZaptoText::Text(Tx_NetCaption));
    setModal(true);
    SetUpFields();
    BuildLayout();
    // Save goes through BntOkClick, which checks and confirms before accept(). Cancel rejects at
    // once, so ConfigureNetWork sees a result other than Accepted and changes nothing.
    connect(BntOk, &QPushButton::clicked, this, [this] { BntOkClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmConfigNetWork::SetUpFields()
{
    // Index 0 to 4 is the ProxyType value itself: LoadFrom selects by ProxyType and StoreTo stores
    // currentIndex(), so reordering this list would change what is saved.
    ProxyTypeCbx->addItems({u"Direct"_s, u"Autodetect"_s, u"System"_s, u"Fixed servers"_s, u"PAC script"_s});
    // StoreTo saves the scheme as the plain index, while LoadFrom maps psSOCKS4 to 1, psSOCKS5 to
    // 2 and anything else to 0 (HTTP).
    ProxySchemeCb->addItems({u"HTTP"_s, u"SOCKS4"_s, u"SOCKS5"_s});
    // Kept in the lists so that each index stays the browser's value, but not offered: the engine
    // cannot apply them.
    disableItem(ProxyTypeCbx, ptAutodetect);
    disableItem(ProxyTypeCbx, ptPACScript);
    disableItem(ProxySchemeCb, psSOCKS4);
    ProxyPortEdt->setMaxLength(5);
    // Accepts zero to five digits, including none, which is why BntOkClick refuses an empty port
    // before saving. setText in LoadFrom is not filtered by the validator.
    ProxyPortEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,5}"_s), ProxyPortEdt));
    ProxyPasswordEdt->setEchoMode(QLineEdit::Password);
    ProxyByPassListLbl->setWordWrap(true);
    // QSpinBox clamps setValue to this range, so a stored value of 3 shows, and is saved back, as
    // 7.
    MaxConnectionsPerProxyEdt->setRange(7, 99);
    MaxConnectionsPerProxyEdt->setValue(32);
}

void TFrmConfigNetWork::BuildLayout()
{
    // Two fields a row where they pair up, so that everything fits the window's 412 pixels with
    // the two-line bypass label whole.
    auto *proxyGrid = new QGridLayout(GroupBox1);
    proxyGrid->setVerticalSpacing(4);
    proxyGrid->addWidget(ProxyTypeLbl, 0, 0);
    proxyGrid->addWidget(ProxyTypeCbx, 0, 1);
    proxyGrid->addWidget(PrtocolLbl, 0, 2);
    proxyGrid->addWidget(ProxySchemeCb, 0, 3);
    proxyGrid->addWidget(ProxyServerLbl, 1, 0);
    proxyGrid->addWidget(ProxyServerEdt, 1, 1);
    proxyGrid->addWidget(ProxyPortLbl, 1, 2);
    proxyGrid->addWidget(ProxyPortEdt, 1, 3);
    proxyGrid->addWidget(ProxyUsernameLbl, 2, 0);
    proxyGrid->addWidget(ProxyUsernameEdt, 2, 1);
    proxyGrid->addWidget(ProxyPasswordLbl, 2, 2);
    proxyGrid->addWidget(ProxyPasswordEdt, 2, 3);
    // The script address and the bypass list each take a full row, with the label on the row above
    // its field.
    proxyGrid->addWidget(ProxyScriptURLLbl, 3, 0, 1, 4);
    proxyGrid->addWidget(ProxyScriptURLEdt, 4, 0, 1, 4);
    proxyGrid->addWidget(ProxyByPassListLbl, 5, 0, 1, 4);
    proxyGrid->addWidget(ProxyByPassListEdt, 6, 0, 1, 4);
    // The label spans the first three columns so that the spin box sits under the right-hand
    // fields.
    proxyGrid->addWidget(MaxConnectionsPerProxyLbl, 7, 0, 1, 3);
    proxyGrid->addWidget(MaxConnectionsPerProxyEdt, 7, 3);
    // Columns 1 and 3 share the spare width 3:2, and the label columns keep their natural width.
    proxyGrid->setColumnStretch(1, 3);
    proxyGrid->setColumnStretch(3, 2);

    auto *headerGrid = new QGridLayout(GroupBox2);
    headerGrid->setVerticalSpacing(4);
    addRow(headerGrid, HeaderNameLbl, HeaderNameEdt);
    addRow(headerGrid, HeaderValueLbl, HeaderValueEdt);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BntOk);
    buttons->addStretch();
    buttons->addWidget(BntCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    // The stretch pushes the buttons to the bottom of the fixed-size window.
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(450, 412);
    // Centring comes after setFixedSize so that it uses the final size.
    CentrarNaTela(*this);
}

void TFrmConfigNetWork::LoadFrom(const TNetworkSettings &PSettings)
{
    // Example: ProxyScheme psSOCKS5 selects index 2. An unknown value falls to HTTP instead of
    // leaving the list empty.
    switch (PSettings.ProxyScheme) {
    case psSOCKS4:
        ProxySchemeCb->setCurrentIndex(1);
        break;
    case psSOCKS5:
        ProxySchemeCb->setCurrentIndex(2);
        break;
    default:
        ProxySchemeCb->setCurrentIndex(0);
    }
    ProxyTypeCbx->setCurrentIndex(PSettings.ProxyType);
    ProxyServerEdt->setText(PSettings.ProxyServer);
    ProxyPortEdt->setText(QString::number(PSettings.ProxyPort));
    ProxyUsernameEdt->setText(PSettings.ProxyUsername);
    ProxyPasswordEdt->setText(PSettings.ProxyPassword);
    ProxyScriptURLEdt->setText(PSettings.ProxyScriptURL);
    ProxyByPassListEdt->setText(PSettings.ProxyByPassList);
    HeaderNameEdt->setText(PSettings.CustomHeaderName);
    HeaderValueEdt->setText(PSettings.CustomHeaderValue);
    MaxConnectionsPerProxyEdt->setValue(PSettings.MaxConnectionsPerProxy);
}

void TFrmConfigNetWork::StoreTo(TNetworkSettings &PSettings) const
{
    // The port first, so that a bad one leaves the settings as they were.
    bool isNumber = false;
    // "8080" gives 8080. Empty text fails the conversion and raises before any field of PSettings
    // is touched.
    const int port = ProxyPortEdt->text().toInt(&isNumber);
    if (!isNumber)
        throw EPakumoError(u"'"_s + ProxyPortEdt->text() + u"' não é um número inteiro válido"_s);
    PSettings.ProxyType = ProxyTypeCbx->currentIndex();
    PSettings.ProxyServer = ProxyServerEdt->text();
    PSettings.ProxyPort = port;
    PSettings.ProxyUsername = ProxyUsernameEdt->text();
    PSettings.ProxyPassword = ProxyPasswordEdt->text();
    PSettings.ProxyScriptURL = ProxyScriptURLEdt->text();
    PSettings.ProxyByPassList = ProxyByPassListEdt->text();
    PSettings.CustomHeaderName = HeaderNameEdt->text();
    PSettings.CustomHeaderValue = HeaderValueEdt->text();
    PSettings.MaxConnectionsPerProxy = MaxConnectionsPerProxyEdt->value();
    PSettings.ProxyScheme = ProxySchemeCb->currentIndex();
}

void TFrmConfigNetWork::BntOkClick()
{
    // The port is tested before the question, so the user is not asked to confirm values that
    // StoreTo would refuse.
    if (ProxyPortEdt->text().isEmpty()) {
        ShowWarning(NetPortMissingText.toString());
        ProxyPortEdt->setFocus();
        return;
    }
    if (Confirm(TZaptoText::Text(Tx_NetConfirm)))
        accept();
    else
        ProxyTypeCbx->setFocus();
}

bool TFrmConfigNetWork::ConfigureNetWork(TBrowserNetwork &PBrowser, const std::function<void()> &PReloaderWeb,
                                         const TModalRunner &PRunModal)
{
    // No parent: the window lives on this stack frame and is freed when the function returns,
    // whatever the result.
    TFrmConfigNetWork form;
    form.LoadFrom(PBrowser.Settings());
    const int result = PRunModal ? PRunModal(form) : form.exec();
    // A cancel counts as success and leaves the settings untouched.
    if (result != QDialog::Accepted)
        return true;
    // StoreTo is outside the try block, so an exception from it leaves this function unhandled
    // here. It writes straight into the object that PBrowser.Settings() refers to.
    form.StoreTo(PBrowser.Settings());
    try {
        // The values are put in force before the settings file is checked. When the file is not
        // open, they are in force but not written and the page is not reloaded.
        PBrowser.UpdatePreferences();
        TCEFConfig *engine = GlobalCEFApp();
        if (!engine || !engine->IniFIle())
            throw EPakumoError(u"O arquivo de configuração ConfTZapto.ini não está aberto"_s);
        WriteNetworkSettings(*engine->IniFIle(), PBrowser.Settings());
        if (PReloaderWeb)
            PReloaderWeb();
        return true;
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        LogAdd(text, u"ConfigureNetWork"_s);
        qCWarning(lcWhatsapp).noquote() << "ConfigureNetWork:" << text;
        ShowError(NetApplyFailedText.toString() + text);
        return false;
    }
}
