#pragma once

#include "browser/NetworkSettings.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TBrowserNetwork;

// The network (proxy) settings window of the embedded browser. ConfigureNetWork runs it over the
// console's browser settings; the window alone only shows and collects values.
class TFrmConfigNetWork final : public QDialog
{
    Q_OBJECT

public:
    // Runs a window modally; returns its result (exec() unless a test drives it another way).
    using TModalRunner = std::function<int(TFrmConfigNetWork &)>;

    explicit TFrmConfigNetWork(QWidget *AOwner = nullptr);

    // Shows the browser's settings, and on Save (confirmed) sets them on the browser, puts them in
    // force, writes them to the driver's settings file and reloads the page (PReloaderWeb). True
    // when cancelled or when all that succeeded; false when putting in force, writing or
    // reloading failed (the reason is shown in a box; the values stay set on the browser).
    static bool ConfigureNetWork(TBrowserNetwork &PBrowser, const std::function<void()> &PReloaderWeb,
                                 const TModalRunner &PRunModal = {});

    // Fills the fields from the settings.
    void LoadFrom(const TNetworkSettings &PSettings);
    // Sets the fields' values on the settings (all or, for a port that is not a number, none:
    // raises EPakumoError).
    void StoreTo(TNetworkSettings &PSettings) const;

    // The lists, limits and input rules of the fields.
    void SetUpFields();
    // The proxy and header groups and the buttons, in a window of fixed size.
    void BuildLayout();
    // Save: asks Tx_NetConfirm; Yes closes with Accepted, No puts the focus on the type list.
    // An empty port is refused first with a warning (focus on the port).
    void BntOkClick();

    QGroupBox *const GroupBox1;
    QLabel *const ProxyTypeLbl;
    QComboBox *const ProxyTypeCbx;
    QLabel *const PrtocolLbl;
    QComboBox *const ProxySchemeCb;
    QLabel *const ProxyServerLbl;
    QLineEdit *const ProxyServerEdt;
    QLabel *const ProxyPortLbl;
    QLineEdit *const ProxyPortEdt;
    QLabel *const ProxyUsernameLbl;
    QLineEdit *const ProxyUsernameEdt;
    QLabel *const ProxyPasswordLbl;
    QLineEdit *const ProxyPasswordEdt;
    QLabel *const ProxyScriptURLLbl;
    QLineEdit *const ProxyScriptURLEdt;
    QLabel *const ProxyByPassListLbl;
    QLineEdit *const ProxyByPassListEdt;
    QLabel *const MaxConnectionsPerProxyLbl;
    QSpinBox *const MaxConnectionsPerProxyEdt;
    QGroupBox *const GroupBox2;
    QLabel *const HeaderNameLbl;
    QLineEdit *const HeaderNameEdt;
    QLabel *const HeaderValueLbl;
    QLineEdit *const HeaderValueEdt;
    QPushButton *const BntOk;
    QPushButton *const BntCancel;
};

// Shown when Save is pressed with no port.
inline constexpr QStringView NetPortMissingText = u"Informe a porta do proxy.";
// Shown, followed by the reason, when the saved values could not be put in force or written.
inline constexpr QStringView NetApplyFailedText = u"As configurações de rede não foram aplicadas: ";
