/*
 * Decides at start-up whether to install a newer version of the running module. A chain of early
 * returns covers no CNPJ, service mode, internal network, a failed query, an answer that is no
 * version, the same version, an older version and a missing public key. Only when all of them pass
 * does TInstalaVersao run. Its outcome sets Encerrar, and OnEncerrar is then called.
 */
#include "desktop/AtualizaVersao.h"

#include "services/ConsultaVersao.h"
#include "desktop/Form_AtualizaVersao.h"
#include "desktop/InstalaVersao.h"
#include "services/PakumoError.h"
#include "services/ServicesLogging.h"
#include "services/funcoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QVersionNumber>

// The defaults come from the running process: the working directory is the program folder, and the
// executable's own folder and file name are taken as well.
TAtualizaVersaoEntrada::TAtualizaVersaoEntrada()
    : VersaoAtual(VersaoExe())
    , PastaPrograma(QDir::currentPath())
    , PastaExecutavel(QCoreApplication::applicationDirPath())
    , NomeExecutavel(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
    , PastaTemporaria(getTempDir())
{}

QString NomeModulo(const QString &nomeExecutavel)
{
    // Cut at the first dot, so "erp.bot.exe" gives "erp".
    const qsizetype ponto = nomeExecutavel.indexOf(u'.');
    return ponto < 0 ? nomeExecutavel : nomeExecutavel.left(ponto);
}

namespace {

// The answer names files and server paths, so only a version number is taken.
bool VersaoValida(const QString &versao)
{
    static const QRegularExpression formato(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){3}$"));
    return formato.match(versao).hasMatch();
}

} // namespace

TAtualizaVersaoResultado atualizaVersao(const TAtualizaVersaoEntrada &entrada)
{
    TAtualizaVersaoResultado resultado;
    if (entrada.CNPJ.isEmpty())
        return resultado;
    if (entrada.Servico) {
        // A service restarted by its manager must come back as the package installed it.
        qCInfo(lcServices) << "atualização automática desligada no serviço (--headless): o gerenciador "
                              "de pacotes atualiza o programa";
        return resultado;
    }
    // The address lookup can be supplied through IPMaquina; otherwise getIPMaquina is used.
    const QString ip = entrada.IPMaquina ? entrada.IPMaquina() : getIPMaquina();
    // A plain prefix match: with RedeInterna "192.168.", an address starting with "192.168." skips
    // the update.
    if (!entrada.Settings.RedeInterna.isEmpty() && ip.startsWith(entrada.Settings.RedeInterna))
        return resultado;

    const QString modulo = NomeModulo(entrada.NomeExecutavel);
    const QDir programa(entrada.PastaPrograma);
    // Removes a leftover ".old" file in the program folder and makes sure "versoes" exists before
    // any query.
    QFile::remove(programa.filePath(modulo + QStringLiteral(".old")));
    programa.mkpath(QStringLiteral("versoes"));

    TForm_AtualizaVersao form(entrada.Settings);
    form.nomeExe = modulo;
    form.PastaExecutavel = entrada.PastaExecutavel;

    QString nova;
    try {
        nova = ConsultaVersao(entrada.Settings, entrada.CNPJ, modulo);
    } catch (const EPakumoError &e) {
        // No update and nothing to tell the operator: the program starts as it is.
        qCWarning(lcServices).noquote() << "consulta de versão:" << e.text();
        return resultado;
    }
    if (!VersaoValida(nova)) {
        qCWarning(lcServices).noquote() << "consulta de versão: resposta não é uma versão:" << nova.left(100);
        return resultado;
    }
    // Set before the equality and age checks, so the caller sees what the server offered even when
    // nothing is installed.
    resultado.NovaVersao = nova;
    if (nova == entrada.VersaoAtual)
        return resultado;
    // A version below the running one would bring back what a later one fixed.
    if (QVersionNumber::fromString(nova) < QVersionNumber::fromString(entrada.VersaoAtual)) {
        resultado.Recusa =
            QStringLiteral("a versão %1 é anterior à %2 em uso").arg(nova, entrada.VersaoAtual);
        qCWarning(lcServices).noquote() << "atualização recusada:" << resultado.Recusa;
        return resultado;
    }
    // Nothing unsigned is installed: without the key nothing can be checked.
    if (entrada.Settings.ChavePublica.trimmed().isEmpty()) {
        const QString texto =
            QStringLiteral("A versão %1 não foi instalada: nenhuma chave pública em ERP.INI "
                           "([ATUALIZADOR] CHAVE PUBLICA) para conferir a atualização.")
                .arg(nova);
        resultado.Recusa = texto;
        qCWarning(lcServices).noquote() << texto;
        // The refusal stays on screen for PausaMs, and then start-up goes on with the current
        // version.
        form.lblStatus->setText(texto);
        form.lblStatus->setWordWrap(true);
        form.Label2->setText(QString());
        form.show();
        TInstalaVersao::Pausa(entrada.Settings.PausaMs);
        return resultado;
    }

    TInstalaVersao::Pausa(entrada.Settings.PausaMs);
    form.show();
    // Executar's answer says whether the program must now close so that the new version can take
    // its place.
    resultado.Encerrar = TInstalaVersao(form, entrada, modulo, nova).Executar();
    if (resultado.Encerrar && entrada.OnEncerrar)
        entrada.OnEncerrar();
    return resultado;
}
