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
#include <QRegularExpression>

TAtualizaVersaoEntrada::TAtualizaVersaoEntrada()
    : VersaoAtual(VersaoExe())
    , PastaPrograma(QDir::currentPath())
    , PastaExecutavel(QCoreApplication::applicationDirPath())
    , NomeExecutavel(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
    , PastaTemporaria(getTempDir())
{}

QString NomeModulo(const QString &nomeExecutavel)
{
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
    const QString ip = entrada.IPMaquina ? entrada.IPMaquina() : getIPMaquina();
    if (!entrada.Settings.RedeInterna.isEmpty() && ip.startsWith(entrada.Settings.RedeInterna))
        return resultado;

    if (entrada.Settings.ChavePublica.trimmed().isEmpty())
        qCWarning(lcServices) << "atualizações sem assinatura: nenhuma chave pública em ERP.INI "
                                 "([ATUALIZADOR] CHAVE PUBLICA)";

    const QString modulo = NomeModulo(entrada.NomeExecutavel);
    const QDir programa(entrada.PastaPrograma);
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
    resultado.NovaVersao = nova;
    // Only equality counts: the service decides which version a company runs, also an older one.
    if (nova == entrada.VersaoAtual)
        return resultado;

    TInstalaVersao::Pausa(entrada.Settings.PausaMs);
    form.show();
    resultado.Encerrar = TInstalaVersao(form, entrada, modulo, nova).Executar();
    if (resultado.Encerrar && entrada.OnEncerrar)
        entrada.OnEncerrar();
    return resultado;
}
