/*
 * Sets up the data module and its start-up: the constructor shapes the in-memory tables and the
 * parameter query, then runs DataModuleCreate, which connects and adds the robot's schema.
 * Conectar reads ERP.INI, takes the server profile it names, points the connection at it and opens
 * the company's parameter row. Each failure is logged and kept in FFalhaInicio: Configuracao when
 * a person must fix it, Inalcancavel when the ERP did not answer. Reconectar repeats the
 * connection without the update check or the message box. The destructor writes the CNPJ back to
 * ERP.INI.
 */
#include "BotDAO.h"

#include "DataLogging.h"
#include "data/ServerProfile.h"
#include "services/ArquivosPrivados.h"
#include "services/FormatSettings.h"
#include "services/IniFile.h"
#include "services/MessageBoxHook.h"
#include "services/funcoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

// Bound to a fixed company by qparametrosBeforeOpen each time the query opens.
const QString kParametrosSql = QStringLiteral(
    "select codigo, tabelapadrao, fantasia, fone, endereco, numero, bairro, cidade, uf, cep, cnpj, "
    "email, site, insc_estadual, databaseatendimento, tipoatendimento, google_chave, tipomovpadrao, "
    "historico_venda, condicao, motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, "
    "lisqueta_tempocoleta, lisqueta_calculokm from parametros where empresa = :empresa");

} // namespace

// An empty ProgramDir falls back to the executable's folder, so IniFileName and the profile path
// always have a folder.
TBotDAO::TBotDAO(TBotDAOOptions options)
    : FProgramDir(options.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.ProgramDir)
    , FSomenteLeitura(options.SomenteLeitura)
    , FAtualizaVersao(std::move(options.AtualizaVersao))
{
    cdsroteirizacao.AddField(QStringLiteral("destination_addresses"));
    cdsroteirizacao.AddField(QStringLiteral("origin_addresses"));
    cdsroteirizacao.AddField(QStringLiteral("rows"));
    cdsroteirizacao.AddField(QStringLiteral("status"));
    cdsitemsroteirizacao.AddField(QStringLiteral("elements"));
    cdsdistancias.AddField(QStringLiteral("distance"), 500);
    cdsdistancias.AddField(QStringLiteral("duration"), 500);
    cdsdistancias.AddField(QStringLiteral("status"), 100);

    qparametros.SetSQL(kParametrosSql);
    // Hooked before DataModuleCreate, because start-up opens qparametros and the empresa parameter
    // must already be bound then.
    qparametros.BeforeOpen = [this](TDAOQuery &query) { qparametrosBeforeOpen(query); };

    // Runs last, since it opens qparametros, which needs the SQL and the hook set above.
    DataModuleCreate();
}

TBotDAO::~TBotDAO()
{
    DataModuleDestroy();
}

QString TBotDAO::IniFileName() const
{
    return FProgramDir + QStringLiteral("/ERP.INI");
}

void TBotDAO::DataModuleCreate()
{
    _versao = VersaoExe();
    // Only start-up passes true, so the update check runs once; Reconectar passes false.
    Conectar(true);
    // An ERP that is not there yet is waited for by the program, not reported in a box that would
    // hold the start-up until someone closes it.
    if (FFalhaInicio.Tipo == TFalhaErp::Configuracao)
        ShowMessage(QStringLiteral("Instale o MYSQL SERVER ou configure corretamente. ") + FFalhaInicio.Texto);
    if (!FSomenteLeitura)
        AtualizarEsquema();
}

bool TBotDAO::Reconectar()
{
    // Reuses the same steps, so a later success clears an earlier failure and the schema additions
    // run only once the ERP answers.
    Conectar(false);
    if (FFalhaInicio)
        return false;
    if (!FSomenteLeitura)
        AtualizarEsquema();
    return true;
}

void TBotDAO::Conectar(bool verificarVersao)
{
    // Cleared first: an earlier failure must not outlive a run that succeeds.
    FFalhaInicio = {};
    const auto falha = [this](TFalhaErp tipo, const QString &texto) {
        FFalhaInicio = {tipo, texto};
        qCWarning(lcData).noquote() << "ERP start-up failed:" << texto;
    };

    const QString ini = IniFileName();
    // Kept for the destructor, which writes the CNPJ back only when the file existed here.
    FIniLido = QFileInfo(ini).isFile();
    if (!FIniLido) {
        falha(TFalhaErp::Configuracao,
              QStringLiteral("Arquivo %1 não encontrado. Ele deve ter a seção [SERVIDOR] com SERVIDOR "
                             "LOGADO=<nome do perfil do servidor, o arquivo <nome>.CFG na mesma pasta>.")
                  .arg(QDir::toNativeSeparators(ini)));
        return;
    }
    // The profile holds the database password; both are the program's user's alone.
    if (!FSomenteLeitura)
        ArquivosPrivados::Arquivo(ini);
    QString servidorLogado;
    {
        const TIniFile arquivo(ini);
        servidorLogado = arquivo.ReadString(QStringLiteral("SERVIDOR"), QStringLiteral("SERVIDOR LOGADO"));
        // A first value for the update check; once the parameter row opens, its cnpj column
        // replaces it.
        _CNPJ = arquivo.ReadString(QStringLiteral("ATUALIZADOR"), QStringLiteral("CNPJ"));
        impressora4 = arquivo.ReadString(QStringLiteral("IMPRESSORAS"), QStringLiteral("OUTRAS4"));
        tipoimpressora4 = arquivo.ReadString(QStringLiteral("IMPRESSORAS"), QStringLiteral("TIPO4"));
    }
    if (servidorLogado.trimmed().isEmpty()) {
        falha(TFalhaErp::Configuracao,
              QStringLiteral("%1 não diz o perfil do servidor: falta SERVIDOR LOGADO=<nome> na seção "
                             "[SERVIDOR] (o perfil é o arquivo <nome>.CFG na mesma pasta).")
                  .arg(QDir::toNativeSeparators(ini)));
        return;
    }

    try {
        // Skipped without a CNPJ or a callback; an exception from it is only logged, so start-up
        // goes on.
        if (verificarVersao && !_CNPJ.isEmpty() && FAtualizaVersao)
            FAtualizaVersao(*this, _CNPJ);
    } catch (const std::exception &e) {
        // The update check's own failure: the robot starts all the same.
        qCWarning(lcData) << "update check failed:" << e.what();
    }

    // For example, SERVIDOR LOGADO=LOJA gives <folder>/LOJA.CFG, the same path ConectarPeloPerfil
    // loads.
    const QString perfil = FProgramDir + QLatin1Char('/') + servidorLogado + QStringLiteral(".CFG");
    if (!FSomenteLeitura)
        ArquivosPrivados::Arquivo(perfil);
    try {
        // Any exception while reading the profile counts as Configuracao: retrying the same file
        // would fail the same way.
        ConectarPeloPerfil(servidorLogado);
    } catch (const std::exception &e) {
        falha(TFalhaErp::Configuracao,
              QStringLiteral("Perfil do servidor %1 (SERVIDOR LOGADO=%2 em ERP.INI) não pode ser usado: %3. "
                             "Ele deve ter sete linhas: banco na linha 2, servidor na 3, usuário na 4, senha "
                             "na 5 e porta na 6.")
                  .arg(QDir::toNativeSeparators(perfil), servidorLogado, QString::fromUtf8(e.what())));
        return;
    }

    const TDAOConnectionSettings conexao = con.Settings();
    // Names host, port, user and database in the failure text, so the operator sees which server
    // was tried.
    const QString onde = QStringLiteral("%1:%2 (usuário %3, banco %4)")
                             .arg(conexao.HostName)
                             .arg(conexao.Port)
                             .arg(conexao.User, conexao.Database);
    try {
        qparametros.Close();
        qparametros.Open();
        _CNPJ = qparametros.FieldByName(QStringLiteral("cnpj")).AsString();
        CalcularHorario();
    } catch (const EDAOInacessivel &e) {
        falha(TFalhaErp::Inalcancavel,
              QStringLiteral("ERP inacessível em %1: %2").arg(onde, QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        falha(TFalhaErp::Configuracao,
              QStringLiteral("O ERP em %1 recusou: %2").arg(onde, QString::fromUtf8(e.what())));
    }
}

void TBotDAO::DataModuleDestroy()
{
    // Never creates ERP.INI: a file holding only the CNPJ would hide the missing set-up.
    if (FSomenteLeitura || !FIniLido || !QFileInfo(IniFileName()).isFile())
        return;
    try {
        TIniFile(IniFileName()).WriteString(QStringLiteral("ATUALIZADOR"), QStringLiteral("CNPJ"), _CNPJ);
    } catch (const std::exception &e) {
        qCWarning(lcData) << "ERP.INI not written:" << e.what();
    }
}

void TBotDAO::qparametrosBeforeOpen(TDAOQuery &query)
{
    query.ParamByName(QStringLiteral("empresa"), 1);
}

void TBotDAO::ConectarPeloPerfil(const QString &servidorLogado)
{
    const TServerProfile perfil = TServerProfile::LoadFromFile(FProgramDir + QLatin1Char('/') +
                                                               servidorLogado + QStringLiteral(".CFG"));
    // Starts from the current settings, so any field the profile does not set keeps its value.
    con.Disconnect();
    TDAOConnectionSettings settings = con.Settings();
    settings.Database = perfil.Database();
    settings.HostName = perfil.HostName();
    settings.Port = perfil.Port();
    settings.User = perfil.User();
    settings.Password = perfil.Password();
    con.Configure(settings);
}

void TBotDAO::CalcularHorario()
{
    hora_inicio = qparametros.FieldByName(QStringLiteral("motoboy_horaini_funcionamento")).AsTime();
    hora_fim = qparametros.FieldByName(QStringLiteral("motoboy_horafin_funcionamento")).AsTime();
    // For example, 08:00 and 18:00 give "das 08:00 às 18:00".
    horario_atendimento = QStringLiteral("das ") + FormatDateTime(QStringLiteral("hh:mm"), hora_inicio) +
                          QStringLiteral(" às ") + FormatDateTime(QStringLiteral("hh:mm"), hora_fim);
}

void TBotDAO::ReabrirParametros()
{
    // Closed first, so the parameter row is read from the ERP again and not kept from the earlier
    // open.
    qparametros.Close();
    qparametros.Open();
    CalcularHorario();
}
