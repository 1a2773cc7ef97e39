#include "BotDAO.h"

#include "DataLogging.h"
#include "data/ServerProfile.h"
#include "services/FormatSettings.h"
#include "services/IniFile.h"
#include "services/MessageBoxHook.h"
#include "services/funcoes.h"

#include <QCoreApplication>

#include <exception>

namespace {

const QString kParametrosSql = QStringLiteral(
    "select codigo, tabelapadrao, fantasia, fone, endereco, numero, bairro, cidade, uf, cep, cnpj, "
    "email, site, insc_estadual, databaseatendimento, tipoatendimento, google_chave, tipomovpadrao, "
    "historico_venda, condicao, motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, "
    "lisqueta_tempocoleta, lisqueta_calculokm from parametros where empresa = :empresa");

} // namespace

TBotDAO::TBotDAO(TBotDAOOptions options)
    : FProgramDir(options.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.ProgramDir)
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
    qparametros.BeforeOpen = [this](TDAOQuery &query) { qparametrosBeforeOpen(query); };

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

    QString servidorLogado;
    {
        const TIniFile ini(IniFileName());
        servidorLogado = ini.ReadString(QStringLiteral("SERVIDOR"), QStringLiteral("SERVIDOR LOGADO"));
        _CNPJ = ini.ReadString(QStringLiteral("ATUALIZADOR"), QStringLiteral("CNPJ"));
        impressora4 = ini.ReadString(QStringLiteral("IMPRESSORAS"), QStringLiteral("OUTRAS4"));
        tipoimpressora4 = ini.ReadString(QStringLiteral("IMPRESSORAS"), QStringLiteral("TIPO4"));
    }

    try {
        if (!_CNPJ.isEmpty() && FAtualizaVersao)
            FAtualizaVersao(*this, _CNPJ);
        ConectarPeloPerfil(servidorLogado);
        qparametros.Close();
        qparametros.Open();
        _CNPJ = qparametros.FieldByName(QStringLiteral("cnpj")).AsString();
        CalcularHorario();
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Instale o MYSQL SERVER ou configure corretamente. ") +
                    QString::fromUtf8(e.what()));
    }

    AtualizarEsquema();
}

void TBotDAO::DataModuleDestroy()
{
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
    horario_atendimento = QStringLiteral("das ") + FormatDateTime(QStringLiteral("hh:mm"), hora_inicio) +
                          QStringLiteral(" às ") + FormatDateTime(QStringLiteral("hh:mm"), hora_fim);
}

void TBotDAO::ReabrirParametros()
{
    qparametros.Close();
    qparametros.Open();
    CalcularHorario();
}
