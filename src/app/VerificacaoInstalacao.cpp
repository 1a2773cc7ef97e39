/*
 * Checks an installation without starting the robot, recording one item per check with a name, an
 * ok flag, a detail and a correction. Verificar clears the items, then opens the ERP data module
 * read-only and checks the connection, the company parameters, a live address search, the price
 * table and the user's grants, and then checks the automation script and its signature. Relatorio
 * turns the items into aligned text. VerificarInstalacao runs both and returns exit code 0 only
 * when every item passed.
 */
#include "VerificacaoInstalacao.h"

#include "data/BotDAO.h"
#include "geo/AddressSearch.h"
#include "services/AssinaturaDestacada.h"
#include "services/IniFile.h"
#include "services/MessageBoxHook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A script shorter than this is not the automation script (the driver refuses it as well).
constexpr int kLinhasMinimasScript = 1400;
// What the address search is asked for: any service that works finds a well-known avenue.
const QString kEnderecoDeTeste = u"AVENIDA PAULISTA,1000,BELA VISTA,SAO PAULO"_s;

// Reads from qparametros' current row, the company row, trimmed, so a value of spaces counts as
// empty.
QString Parametro(TBotDAO &dao, const QString &campo)
{
    return dao.qparametros.FieldByName(campo).AsString().trimmed();
}

// The privileges granted to the connection's user on its database (or on every database), upper case;
// "ALL PRIVILEGES" stands for all of them.
QSet<QString> Privilegios(TBotDAO &dao, const QString &banco)
{
    // Only grants on *.* or on the whole database count. A grant such as "GRANT SELECT, INSERT ON
    // `loja`.* TO ..." becomes "loja.*" once backticks are removed, and with banco "loja" adds
    // SELECT and INSERT. Table-level grants such as loja.pedidos are ignored.
    QSet<QString> privilegios;
    static const QRegularExpression concessao(u"^GRANT (.+) ON (\\S+) TO "_s);
    // qaux is shared with other queries in this file, so it is closed before its SQL is replaced
    // and again after the loop.
    dao.qaux.Close();
    dao.qaux.SetSQL(u"SHOW GRANTS FOR CURRENT_USER()"_s);
    dao.qaux.Open();
    while (!dao.qaux.Eof()) {
        const QRegularExpressionMatch m = concessao.match(dao.qaux.Field(0).AsString());
        if (m.hasMatch()) {
            QString objeto = m.captured(2);
            objeto.remove(u'`').remove(u'\\');
            if (objeto == u"*.*"_s || objeto == banco + u".*"_s) {
                for (const QString &p : m.captured(1).split(u',', Qt::SkipEmptyParts))
                    privilegios.insert(p.trimmed().toUpper());
            }
        }
        dao.qaux.Next();
    }
    dao.qaux.Close();
    return privilegios;
}

} // namespace

TVerificacaoInstalacao::TVerificacaoInstalacao(QString pastaPrograma)
    : FPasta(std::move(pastaPrograma))
{}

void TVerificacaoInstalacao::Item(const QString &nome, bool ok, const QString &detalhe, const QString &correcao)
{
    // A passing item keeps an empty correction, so Relatorio prints a correction line only under
    // failures.
    FItens.append({nome, ok, detalhe, ok ? QString() : correcao});
}

bool TVerificacaoInstalacao::TudoCerto() const
{
    // With no items, as before Verificar runs, this is true.
    return std::all_of(FItens.cbegin(), FItens.cend(), [](const TItem &item) { return item.Ok; });
}

void TVerificacaoInstalacao::Verificar()
{
    // Cleared so that calling Verificar again does not duplicate items.
    FItens.clear();
    VerificarErp();
    VerificarScript();
}

void TVerificacaoInstalacao::VerificarErp()
{
    // The data module's start-up would show its failure in a box; here the report says it.
    TMessageBoxRecorder caixas;
    TBotDAOOptions opcoes;
    opcoes.ProgramDir = FPasta;
    opcoes.SomenteLeitura = true;
    TBotDAO dao(opcoes);

    const TFalhaInicio &falha = dao.FalhaInicio();
    // A start failure records a single ERP item and skips every other ERP check. An unreachable
    // server gets its own correction because the service waits and retries by itself.
    if (falha) {
        Item(u"ERP"_s, false, falha.Texto,
             falha.Tipo == TFalhaErp::Inalcancavel
                 ? u"Confira se o servidor do ERP está ligado e aceita conexões nesse endereço e porta "
                   u"(bind-address, firewall). O serviço espera por ele e tenta de novo sozinho."_s
                 : u"Corrija o arquivo ou o valor citado (veja \"Running it for real\" no README) e rode --check de novo."_s);
        return;
    }
    const TDAOConnectionSettings conexao = dao.con.Settings();
    // The detail reads like "db.local:3306, banco loja, usuário robo".
    Item(u"ERP"_s, true,
         u"%1:%2, banco %3, usuário %4"_s.arg(conexao.HostName).arg(conexao.Port).arg(conexao.Database,
                                                                                     conexao.User));

    try {
        // With no company row, the parameter items are skipped, but the price table, tables and
        // privilege checks below still run.
        if (dao.qparametros.IsEmpty()) {
            Item(u"Parâmetros"_s, false, u"a tabela parametros não tem a linha com empresa = 1"_s,
                 u"Cadastre a empresa no ERP (exemplo de linha no README)."_s);
        } else {
            const QString chave = Parametro(dao, u"google_chave"_s);
            Item(u"Chave do Google"_s, !chave.isEmpty(),
                 chave.isEmpty() ? u"parametros.google_chave está vazio"_s : u"preenchida"_s,
                 u"Grave a chave da API do Google (Distance Matrix) em parametros.google_chave."_s);

            const QString site = Parametro(dao, u"site"_s);
            const QUrl pagina = QUrl::fromUserInput(site + u"/sistema/getPlaces.php"_s);
            const bool siteOk = !site.isEmpty() && (pagina.scheme() == u"http"_s || pagina.scheme() == u"https"_s);
            Item(u"Site de endereços"_s, siteOk, siteOk ? pagina.toString() : u"parametros.site: \"%1\""_s.arg(site),
                 u"Grave em parametros.site o endereço base da página de busca de endereços "
                 u"(https://...; o robô pede <site>/sistema/getPlaces.php)."_s);

            const QTime inicio = dao.qparametros.FieldByName(u"motoboy_horaini_funcionamento"_s).AsTime();
            const QTime fim = dao.qparametros.FieldByName(u"motoboy_horafin_funcionamento"_s).AsTime();
            // Both fields must be non-null and the start strictly earlier than the end, so 18:00
            // to 02:00, which crosses midnight, fails.
            const bool horarioOk = !dao.qparametros.FieldByName(u"motoboy_horaini_funcionamento"_s).IsNull() &&
                                   !dao.qparametros.FieldByName(u"motoboy_horafin_funcionamento"_s).IsNull() &&
                                   inicio < fim;
            Item(u"Horário de atendimento"_s, horarioOk, dao.horario_atendimento,
                 u"Grave o início e o fim do dia em motoboy_horaini_funcionamento e "
                 u"motoboy_horafin_funcionamento (o início antes do fim, sem passar da meia-noite)."_s);

            const QString calculo = Parametro(dao, u"lisqueta_calculokm"_s);
            // The comparison is exact and case-sensitive after trimming, so "r" fails.
            const bool calculoOk = calculo == u"R"_s || calculo == u"G"_s;
            Item(u"Cálculo da distância"_s, calculoOk,
                 u"lisqueta_calculokm = \"%1\"%2"_s.arg(calculo, calculo == u"R"_s   ? u" (linha reta)"_s
                                                                 : calculo == u"G"_s ? u" (Google)"_s
                                                                                     : QString()),
                 u"Grave \"R\" (linha reta) ou \"G\" (distância de carro pelo Google) em "
                 u"parametros.lisqueta_calculokm; com outro valor nenhuma entrega é calculada."_s);

            const bool contatoOk =
                !Parametro(dao, u"fantasia"_s).isEmpty() && !Parametro(dao, u"fone"_s).isEmpty();
            Item(u"Nome e telefone"_s, contatoOk,
                 u"%1 - %2"_s.arg(Parametro(dao, u"fantasia"_s), Parametro(dao, u"fone"_s)),
                 u"Grave parametros.fantasia e parametros.fone: o robô os mostra aos clientes."_s);

            // The live search runs only with a usable site. It is attempted even when the Google
            // key is empty, and that case already has its own failing item.
            if (siteOk)
                VerificarBusca(site, chave);
        }

        dao.qaux.Close();
        // Only ranges with a null or zero cliente count, as those apply to every client.
        dao.qaux.SetSQL(u"select count(*) as n from tabela_valor_raio where coalesce(cliente, 0) = 0"_s);
        dao.qaux.Open();
        const qint32 faixas = dao.qaux.FieldByName(u"n"_s).AsInteger();
        dao.qaux.Close();
        Item(u"Tabela de preços"_s, faixas > 0, u"%1 faixa(s) de distância para todos os clientes"_s.arg(faixas),
             u"Cadastre as faixas em tabela_valor_raio (km1, km2, valor, cliente nulo)."_s);

        const QStringList faltam = dao.AdicoesQueFaltam();
        const QSet<QString> privilegios = Privilegios(dao, conexao.Database);
        // CREATE and ALTER are demanded only when some of the robot's tables are missing, since
        // those tables are then created on the first start.
        QStringList precisa{u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};
        if (!faltam.isEmpty())
            precisa << u"CREATE"_s << u"ALTER"_s;
        QStringList semPrivilegio;
        for (const QString &p : precisa) {
            // ALL PRIVILEGES satisfies every needed privilege at once.
            if (!privilegios.contains(p) && !privilegios.contains(u"ALL PRIVILEGES"_s))
                semPrivilegio.append(p);
        }
        // Always passes: missing tables are reported only as ones to be created.
        Item(u"Tabelas do robô"_s, true,
             faltam.isEmpty() ? u"todas presentes"_s
                              : u"serão criadas na primeira partida: "_s + faltam.join(u", "_s));
        Item(u"Privilégios"_s, semPrivilegio.isEmpty(),
             semPrivilegio.isEmpty() ? precisa.join(u", "_s)
                                     : u"faltam (ou não foram encontrados em SHOW GRANTS): "_s +
                                           semPrivilegio.join(u", "_s),
             u"No servidor do ERP: GRANT %1 ON `%2`.* TO '%3'@'<máquina do robô>';"_s.arg(
                 precisa.join(u", "_s), conexao.Database, conexao.User));
    } catch (const std::exception &e) {
        // An exception from any query after connecting adds a second, failing ERP item. Items
        // recorded before it stay in the report.
        Item(u"ERP"_s, false, QString::fromUtf8(e.what()), u"Confira o esquema do ERP e o acesso do usuário."_s);
    }
}

void TVerificacaoInstalacao::VerificarBusca(const QString &site, const QString &chave)
{
    QStringList candidatos;
    // buscarPlaces fills candidatos. An empty list means no readable candidate came back.
    buscarPlaces(candidatos, kEnderecoDeTeste, site, chave);
    Item(u"Busca de endereços"_s, !candidatos.isEmpty(),
         candidatos.isEmpty() ? u"nenhum candidato legível para \"%1\""_s.arg(kEnderecoDeTeste)
                              : u"%1 candidato(s) para \"%2\""_s.arg(candidatos.size()).arg(kEnderecoDeTeste),
         u"A página deve responder candidatos \"endereço#latitude#longitude\" separados por \"|\", em graus "
         u"decimais (ponto ou vírgula). Confira se ela está no ar e aceita a chave do Google."_s);
}

void TVerificacaoInstalacao::VerificarScript()
{
    const QString conf = QDir(FPasta).filePath(u"ConfTZapto.ini"_s);
    QString endereco;
    QString chave;
    // Without ConfTZapto.ini, both the address and the key stay empty.
    if (QFileInfo(conf).isFile()) {
        const TIniFile ini(conf);
        endereco = ini.ReadString(u"Tzapto Comp"_s, u"Caminho JS"_s).trimmed();
        chave = ini.ReadString(u"Tzapto Comp"_s, u"Chave Publica JS"_s).trimmed();
    }

    const QString arquivo = QDir(FPasta).filePath(u"js.abr"_s);
    QFile script(arquivo);
    // Without a readable local js.abr, the item passes only when a download address and a public
    // key are both configured.
    if (!script.open(QIODevice::ReadOnly)) {
        if (endereco.isEmpty()) {
            Item(u"Script de automação"_s, false, u"%1 não existe ou não pode ser lido"_s.arg(arquivo),
                 u"Copie o js.abr da empresa para a pasta do programa, ou configure um endereço assinado "
                 u"(Caminho JS e Chave Publica JS em ConfTZapto.ini)."_s);
        } else {
            Item(u"Script de automação"_s, !chave.isEmpty(),
                 u"será baixado de %1 (nenhum js.abr local)"_s.arg(endereco),
                 u"Sem Chave Publica JS em ConfTZapto.ini nada é baixado."_s);
        }
        return;
    }
    const QByteArray dados = script.readAll();
    const QStringList linhas = QString::fromUtf8(dados).split(QRegularExpression(u"\r\n|\n|\r"_s));
    // A header needs a first line containing ';' and a second line starting with "//". The version
    // shown is the second line after "//" up to its first ';', so "//2.3;x" shows "2.3".
    const bool cabecalho = linhas.size() > 1 && linhas.at(0).contains(u';') && linhas.at(1).startsWith(u"//"_s);
    // The marker is searched in the raw bytes, and the script must also reach kLinhasMinimasScript
    // lines.
    const bool completo = linhas.size() >= kLinhasMinimasScript && cabecalho && dados.contains("window.WAPI");
    Item(u"Script de automação"_s, completo,
         completo ? u"%1 (versão %2, %3 linhas)"_s.arg(arquivo, linhas.at(1).mid(2).section(u';', 0, 0))
                        .arg(linhas.size())
                  : u"%1 não parece o script de automação (%2 linhas, cabeçalho de versões %3)"_s
                        .arg(arquivo)
                        .arg(linhas.size())
                        .arg(cabecalho ? u"presente"_s : u"ausente"_s),
         u"Use o js.abr publicado pela empresa: duas linhas de versões no início e ao menos 1400 linhas."_s);

    // Without a public key, the signature is not checked and no signature item appears.
    if (chave.isEmpty())
        return;
    QFile arquivoAssinatura(arquivo + u".sig"_s);
    QString motivo;
    // If the .sig file cannot be opened, Confere is not called and motivo stays empty, which
    // selects the missing-file detail.
    const bool assinado = arquivoAssinatura.open(QIODevice::ReadOnly) &&
                          TAssinaturaDestacada(chave).Confere(dados, arquivoAssinatura.readAll(), &motivo);
    Item(u"Assinatura do script"_s, assinado,
         assinado ? u"js.abr.sig confere com a Chave Publica JS"_s
                  : (motivo.isEmpty() ? u"js.abr.sig não existe ou não pode ser lido"_s : motivo),
         u"Assine o script com scripts/sign-file e ponha o js.abr.sig ao lado dele."_s);
}

QString TVerificacaoInstalacao::Relatorio() const
{
    QString texto = u"Verificação da instalação em %1\n\n"_s.arg(QDir::toNativeSeparators(FPasta));
    // largura is the longest name. Names are padded to largura + 2 after a 9-character status
    // prefix, so details start at column largura + 11. The correction line is indented by the same
    // amount, which puts its arrow under the detail. For example, with "Horário de atendimento"
    // (22 characters), the indent is 33.
    qsizetype largura = 0;
    for (const TItem &item : FItens)
        largura = qMax(largura, item.Nome.size());
    qsizetype problemas = 0;
    for (const TItem &item : FItens) {
        texto += (item.Ok ? u"  OK     "_s : u"  ERRO   "_s) + item.Nome.leftJustified(largura + 2) + item.Detalhe +
                 u'\n';
        if (!item.Ok) {
            ++problemas;
            texto += QString(largura + 11, u' ') + u"→ "_s + item.Correcao + u'\n';
        }
    }
    texto += problemas == 0 ? u"\nTudo certo.\n"_s : u"\n%1 problema(s) a corrigir.\n"_s.arg(problemas);
    return texto;
}

int VerificarInstalacao(const QString &pastaPrograma)
{
    TVerificacaoInstalacao verificacao(pastaPrograma);
    verificacao.Verificar();
    std::fputs(verificacao.Relatorio().toUtf8().constData(), stdout);
    std::fflush(stdout);
    // Exit code 1 when any item failed.
    return verificacao.TudoCerto() ? 0 : 1;
}
