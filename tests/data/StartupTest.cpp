/*
 * Tests the data module's start-up: reading ERP.INI and the server profile, loading the parameter
 * row, adding missing schema pieces, writing the CNPJ back, and reporting a failure once without
 * stopping. It also tests how TServerProfile reads a profile and what the writer script accepts.
 * DataModuleTest tests use a module the fixture has already started. DataModuleStartUp tests build
 * their own database and folder so that they can start under broken conditions. Message boxes are
 * captured by TMessageBoxRecorder, and the failure is read back through FalhaInicio.
 */
#include "DataFixture.h"
#include "support/MessageCapture.h"

#include "data/ServerProfile.h"
#include "services/PakumoError.h"
#include "services/funcoes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTcpServer>

using namespace pakumo::test;
using namespace Qt::StringLiterals;

namespace {

// Every start-up failure text begins with this prefix, trailing space included. Checks on the
// cause look only at the text after it.
const QString kFalhaBanco = QStringLiteral("Instale o MYSQL SERVER ou configure corretamente. ");

// Tables and columns of the database, to compare the schema before and after a start.
QStringList schemaOf(const TestDatabase &db)
{
    QSqlQuery query(db.connection());
    // Each entry is "table.column type", ordered by table and column position, so two lists are
    // equal only when the order also matches.
    query.exec(QStringLiteral("select table_name, column_name, column_type from information_schema.columns "
                              "where table_schema = database() order by table_name, ordinal_position"));
    QStringList columns;
    while (query.next())
        columns << query.value(0).toString() + u'.' + query.value(1).toString() + u' ' +
                       query.value(2).toString();
    return columns;
}

// Listens on a port chosen by the system and returns it. The QTcpServer is destroyed on return,
// which closes the port, so connections to it find no server.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

TEST_F(DataModuleTest, StartUpReadsSettingsProfileAndParameterRow)
{
    // The version is taken from the running executable.
    EXPECT_EQ(dao()._versao, VersaoExe());
    EXPECT_EQ(dao().impressora4, QStringLiteral("Balcão 4"));
    EXPECT_EQ(dao().tipoimpressora4, QStringLiteral("EPSON"));
    EXPECT_EQ(dao().con.Settings().Database, db.name());
    EXPECT_EQ(dao().con.Settings().Port, db.port());
    EXPECT_EQ(dao().con.Settings().User, db.user());

    EXPECT_EQ(dao()._CNPJ, QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(dao().hora_inicio, QTime(8, 0));
    EXPECT_EQ(dao().hora_fim, QTime(18, 0));
    EXPECT_EQ(dao().horario_atendimento, QStringLiteral("das 08:00 às 18:00"));
    // The parameter row is selected by empresa = 1.
    EXPECT_EQ(dao().qparametros.Param(QStringLiteral("empresa")), QVariant(1));
    EXPECT_EQ(dao().qparametros.FieldByName(QStringLiteral("fantasia")).AsString(),
              QStringLiteral("Pakumo Entregas Ágeis 🏍"));
    EXPECT_EQ(dao().qparametros.FieldByName(QStringLiteral("lisqueta_tempocoleta")).AsInteger(), 30);
    EXPECT_EQ(dao().qparametros.FieldByName(QStringLiteral("LISQUETA_CALCULOKM")).AsString(),
              QStringLiteral("G"));
    // A null column reads as null rather than as an empty text.
    EXPECT_TRUE(dao().qparametros.FieldByName(QStringLiteral("email")).IsNull());
    // An unknown field name throws instead of returning an empty field.
    EXPECT_THROW(dao().qparametros.FieldByName(QStringLiteral("nada")), EPakumoError);

    // The settings and the profile (the database password) are the program's user's alone.
    for (const char *arquivo : {"ERP.INI", "LOJA.CFG"})
        EXPECT_FALSE(QFileInfo(folder.file(QString::fromLatin1(arquivo))).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
            << arquivo;

    // The schema additions are in place.
    const QStringList schema = schemaOf(db);
    // These columns, each with its type, are the schema additions that start-up makes.
    for (const char *column :
         {"tbl_listanegra.listaNegra_fone varchar(20)", "tbl_cardapio.cardapio_imagem longblob",
          "tbl_endereco.endereco_imagem longblob", "items_atendimento.id_conversa varchar(30)",
          "pedido.id_conversa varchar(30)", "tbl_contato_fone.contato_fone varchar(20)"})
        EXPECT_TRUE(schema.contains(QString::fromLatin1(column))) << column;
}

TEST_F(DataModuleTest, CnpjOfTheDatabaseIsWrittenBackAndRunsTheNextUpdateCheck)
{
    QStringList checks;
    TBotDAOOptions options;
    // Records each CNPJ passed to the update check instead of running a real check.
    options.AtualizaVersao = [&checks](TBotDAO &, const QString &cnpj) { checks << cnpj; };

    // First start of a machine: no CNPJ known, so no update check.
    start(options).reset();
    EXPECT_TRUE(checks.isEmpty());
    // The first start wrote the database's CNPJ and the printer name into ERP.INI.
    const QString ini = folder.readFile(QStringLiteral("ERP.INI"));
    EXPECT_TRUE(ini.contains(QStringLiteral("CNPJ=12.345.678/0001-90"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("OUTRAS4=Balcão 4"))) << ini.toStdString();

    // The second start reads the CNPJ written by the first one, so the update check runs exactly
    // once.
    start(options).reset();
    EXPECT_EQ(checks, QStringList{QStringLiteral("12.345.678/0001-90")});
}

TEST_F(DataModuleTest, ReopeningTheParameterRowAppliesChangesAtOnce)
{
    // Seconds in '19:45:59' are dropped from the text shown, which reads 19:45.
    db.exec(QStringLiteral(
        "update parametros set motoboy_horaini_funcionamento = '07:30', "
        "motoboy_horafin_funcionamento = '19:45:59', google_chave = 'nova' where empresa = 1"));
    dao().ReabrirParametros();
    EXPECT_EQ(dao().horario_atendimento, QStringLiteral("das 07:30 às 19:45"));
    EXPECT_EQ(dao().qparametros.FieldByName(QStringLiteral("google_chave")).AsString(),
              QStringLiteral("nova"));
}

TEST_F(DataModuleTest, SecondStartLeavesTheSchemaAsItWasAndSaysNothing)
{
    const QStringList afterFirst = schemaOf(db);
    // After the fixture's start, nothing is missing.
    EXPECT_TRUE(dao().AdicoesQueFaltam().isEmpty());
    {
        // Captures only the messages of the second start, and is released before the checks that
        // follow.
        MessageCapture mensagens;
        start().reset();
        EXPECT_EQ(mensagens.Containing(QStringLiteral("schema addition")).size(), 0) << mensagens.All().join(u'\n').toStdString();
    }
    EXPECT_EQ(schemaOf(db), afterFirst);
    EXPECT_TRUE(boxes.Texts().isEmpty());

    // What went missing is found and added again, and only that is logged.
    db.exec(QStringLiteral("alter table pedido drop column id_conversa"));
    db.exec(QStringLiteral("drop table tbl_conversa_pausa"));
    // A missing column is named as table.column, and a missing table by its name alone.
    EXPECT_EQ(dao().AdicoesQueFaltam(),
              (QStringList{QStringLiteral("pedido.id_conversa"), QStringLiteral("tbl_conversa_pausa")}));
    MessageCapture mensagens;
    start().reset();
    EXPECT_EQ(schemaOf(db), afterFirst);
    // Exactly the two missing pieces are added back, one message each, and none is refused.
    EXPECT_EQ(mensagens.Containing(QStringLiteral("schema addition made")).size(), 2);
    EXPECT_EQ(mensagens.Containing(QStringLiteral("refused")).size(), 0);
}

// No seedParametros here, so the parameter row that the module reads does not exist.
TEST(DataModuleStartUp, MissingParameterRowGivesMidnightHours)
{
    TMessageBoxRecorder boxes;
    TestDatabase db;
    ProgramFolder folder;
    folder.writeProfile(QStringLiteral("LOJA"), profileFor(db));
    // ERP.INI names the profile LOJA and gives 99 as the CNPJ.
    folder.writeIni(QStringLiteral("LOJA"), QStringLiteral("99"));
    TBotDAO dao({folder.path(), {}});
    EXPECT_TRUE(boxes.Texts().isEmpty());
    // With no parameter row, both hours read as midnight.
    EXPECT_EQ(dao.horario_atendimento, QStringLiteral("das 00:00 às 00:00"));
    // The CNPJ is empty despite the 99 in ERP.INI, because it comes from the parameter row.
    EXPECT_EQ(dao._CNPJ, QString());
    EXPECT_EQ(dao.qparametros.FieldByName(QStringLiteral("fantasia")).AsString(), QString());
}

TEST(DataModuleStartUp, FailureShowsOneMessageNamingItsCauseAndStartUpGoesOn)
{
    // For each case, prepare breaks the folder, the profile values or the database before
    // start-up. The case then lists pieces the message must contain and the failure type expected.
    struct Case
    {
        const char *name;
        std::function<void(ProgramFolder &, ProfileValues &, const TestDatabase &)> prepare;
        QStringList expectedInMessage;
        TFalhaErp tipo;
    };
    const std::vector<Case> cases{
        {"missing ERP.INI",
         [](ProgramFolder &f, ProfileValues &, const TestDatabase &) { QFile::remove(f.file(u"ERP.INI"_s)); },
         {u"ERP.INI não encontrado"_s, u"SERVIDOR LOGADO"_s},
         TFalhaErp::Configuracao},
        {"no profile named",
         [](ProgramFolder &f, ProfileValues &, const TestDatabase &) {
             // SERVIDOR LOGADO is present but empty, so no profile is named.
             f.writeRaw(u"ERP.INI"_s, "[SERVIDOR]\r\nSERVIDOR LOGADO=\r\n[ATUALIZADOR]\r\nCNPJ=11.111.111/0001-11\r\n");
         },
         {u"falta SERVIDOR LOGADO"_s},
         TFalhaErp::Configuracao},
        {"missing profile",
         [](ProgramFolder &f, ProfileValues &, const TestDatabase &) {
             // ERP.INI names the profile OUTRA, and no OUTRA.CFG is ever written.
             f.writeIni(QStringLiteral("OUTRA"), QStringLiteral("11.111.111/0001-11"));
         },
         {QStringLiteral("OUTRA.CFG"), u"SERVIDOR LOGADO=OUTRA"_s},
         TFalhaErp::Configuracao},
        {"profile of six lines",
         [](ProgramFolder &f, ProfileValues &, const TestDatabase &) {
             // Written before the loop's own profile, so the six-line file stays in place.
             f.writeRaw(QStringLiteral("LOJA.CFG"), QByteArray("1\n2\n3\n4\n5\n6\n"));
         },
         {QStringLiteral("(6)"), u"sete linhas"_s},
         TFalhaErp::Configuracao},
        {"port not a number",
         [](ProgramFolder &, ProfileValues &v, const TestDatabase &) { v.port = QStringLiteral("33o6"); },
         {QStringLiteral("33o6")},
         TFalhaErp::Configuracao},
        {"wrong password",
         [](ProgramFolder &, ProfileValues &v, const TestDatabase &) {
             v.password = QStringLiteral("errada");
         },
         {QStringLiteral("Access denied"), u"recusou"_s},
         TFalhaErp::Configuracao},
        {"unknown database",
         [](ProgramFolder &, ProfileValues &v, const TestDatabase &) { v.database = u"nao_existe"_s; },
         {u"nao_existe"_s, u"recusou"_s},
         TFalhaErp::Configuracao},
        {"no server on the port",
         [](ProgramFolder &, ProfileValues &v, const TestDatabase &) {
             // A port with nothing listening makes the ERP unreachable rather than misconfigured.
             v.port = QString::number(closedPort());
         },
         {u"ERP inacessível em 127.0.0.1:"_s},
         TFalhaErp::Inalcancavel},
        {"column missing in parametros",
         [](ProgramFolder &, ProfileValues &, const TestDatabase &d) {
             d.exec(QStringLiteral("alter table parametros drop column google_chave"));
         },
         {QStringLiteral("google_chave")},
         TFalhaErp::Configuracao},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMessageBoxRecorder boxes;
        TestDatabase db;
        seedParametros(db);
        ProgramFolder folder;
        ProfileValues values = profileFor(db);
        folder.writeIni(QStringLiteral("LOJA"), QStringLiteral("11.111.111/0001-11"));
        // Runs before the profile is written, so changes the case makes to values reach the file.
        c.prepare(folder, values, db);
        if (!QFile::exists(folder.file(QStringLiteral("LOJA.CFG"))))
            folder.writeProfile(QStringLiteral("LOJA"), values);
        // Read before start-up, to check afterwards that a missing ERP.INI is never created.
        const bool comIni = QFile::exists(folder.file(u"ERP.INI"_s));

        auto dao = std::make_unique<TBotDAO>(TBotDAOOptions{folder.path(), {}});
        EXPECT_EQ(dao->FalhaInicio().Tipo, c.tipo);
        // An ERP that is not there is waited for, not reported in a box.
        const qsizetype caixas = c.tipo == TFalhaErp::Inalcancavel ? 0 : 1;
        ASSERT_EQ(boxes.Texts().size(), caixas);
        // When there is no box, the expected text is rebuilt from FalhaInicio, so the checks below
        // apply to every case alike.
        const QString text = caixas ? boxes.Texts().constFirst() : kFalhaBanco + dao->FalhaInicio().Texto;
        EXPECT_TRUE(text.startsWith(kFalhaBanco)) << text.toStdString();
        for (const QString &parte : c.expectedInMessage)
            EXPECT_TRUE(text.mid(kFalhaBanco.size()).contains(parte)) << text.toStdString();
        // A database failure is not followed by talk of anything else.
        EXPECT_FALSE(text.contains(u"Google"_s)) << text.toStdString();
        // The box, when there is one, shows the prefix followed by the failure text unchanged.
        EXPECT_EQ(kFalhaBanco + dao->FalhaInicio().Texto, text);
        // After a failure, the hours are left empty.
        EXPECT_EQ(dao->horario_atendimento, QString());
        // Start-up went on: the CNPJ of ERP.INI is kept and written back at the end; a missing
        // ERP.INI is never created.
        dao.reset();
        if (comIni)
            EXPECT_TRUE(
                folder.readFile(QStringLiteral("ERP.INI")).contains(QStringLiteral("CNPJ=11.111.111/0001-11")));
        else
            EXPECT_FALSE(QFile::exists(folder.file(u"ERP.INI"_s)));
        // Shutting down adds no further box.
        EXPECT_EQ(boxes.Texts().size(), caixas);
    }
}

TEST(DataModuleStartUp, AnErpThatAnswersLaterIsReachedByReconnecting)
{
    TMessageBoxRecorder boxes;
    TestDatabase db;
    seedParametros(db);
    ProgramFolder folder;
    ProfileValues values = profileFor(db);
    const QString porta = values.port;
    values.port = QString::number(closedPort());
    folder.writeProfile(QStringLiteral("LOJA"), values);
    folder.writeIni(QStringLiteral("LOJA"), QStringLiteral("11"));
    // The profile points at a closed port, so start-up finds the ERP unreachable.
    TBotDAO dao({folder.path(), {}});
    EXPECT_EQ(dao.FalhaInicio().Tipo, TFalhaErp::Inalcancavel);
    // Reconnecting while the port is still closed fails and keeps the same failure type.
    EXPECT_FALSE(dao.Reconectar());
    EXPECT_EQ(dao.FalhaInicio().Tipo, TFalhaErp::Inalcancavel);

    // The profile is read anew at each try: the ERP now answers where it is said to be.
    values.port = porta;
    folder.writeProfile(QStringLiteral("LOJA"), values);
    // A table is dropped so that the successful reconnect must also redo the schema additions.
    db.exec(u"drop table if exists tbl_conversa"_s);
    ASSERT_TRUE(dao.Reconectar());
    // The start-up failure is cleared once the reconnect succeeds.
    EXPECT_FALSE(dao.FalhaInicio());
    EXPECT_EQ(dao.horario_atendimento, QStringLiteral("das 08:00 às 18:00"));
    EXPECT_TRUE(dao.AdicoesQueFaltam().isEmpty());
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST(DataModuleStartUp, AFailingUpdateCheckDoesNotKeepTheRobotFromTheErp)
{
    TMessageBoxRecorder boxes;
    TestDatabase db;
    seedParametros(db);
    ProgramFolder folder;
    folder.writeProfile(QStringLiteral("LOJA"), profileFor(db));
    folder.writeIni(QStringLiteral("LOJA"), QStringLiteral("11"));
    // The update check throws a network error. Start-up still succeeds and keeps the CNPJ from the
    // row.
    TBotDAO dao(
        {folder.path(), [](TBotDAO &, const QString &) { throw EPakumoError(QStringLiteral("sem rede")); }});
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_FALSE(dao.FalhaInicio());
    EXPECT_EQ(dao._CNPJ, QStringLiteral("12.345.678/0001-90"));
}

TEST(ServerProfile, ValuesAreTakenFromTheThirteenthCharacterAndDescrambled)
{
    // Twelve label characters, so each value starts at index 12. The stored form of each value is
    // built with Desencripta.
    const QString label = QStringLiteral("ROTULO......");
    const QString longValue = QString(60, u'x');
    const TServerProfile profile({
        label + Desencripta(QStringLiteral("ignorada")),
        QStringLiteral("curta"),
        label + Desencripta(QStringLiteral("erp_loja")),
        label + Desencripta(longValue),
        QStringLiteral("ROTULO.....") + Desencripta(QStringLiteral("usuario")),
        label + Desencripta(QStringLiteral(" senha com brancos ")),
        label + QStringLiteral("  ") + Desencripta(QStringLiteral("3307")) + QStringLiteral(" \t"),
    });
    // "curta" is shorter than the label, so its value is empty.
    EXPECT_EQ(profile.Value(1), QString());
    EXPECT_EQ(profile.Database(), QStringLiteral("erp_loja"));
    // The 60-character host is cut to 50 characters.
    EXPECT_EQ(profile.HostName(), QString(50, u'x'));
    // One label character short: the value loses its first character.
    EXPECT_EQ(profile.User(), QStringLiteral("suario"));
    EXPECT_EQ(profile.Password(), QStringLiteral(" senha com brancos "));
    // Blanks around the port are trimmed. The password keeps its own blanks.
    EXPECT_EQ(profile.Port(), 3307);
    EXPECT_THROW(profile.Value(7), EPakumoError);
}

TEST(ServerProfile, FileLinesEndInAnyLineBreakAndWindowsTextReads)
{
    ProgramFolder folder;
    QByteArray bytes = "0\r\n1\r2\n";
    // The accented host is stored as Latin-1 bytes.
    bytes += "ROTULO......" + Desencripta(QStringLiteral("Joaquim ação")).toLatin1() + "\r\n";
    folder.writeRaw(QStringLiteral("P.CFG"), bytes);
    const TServerProfile profile = TServerProfile::LoadFromFile(folder.file(QStringLiteral("P.CFG")));
    // CR LF, a lone CR and a lone LF each end a line, giving four lines.
    EXPECT_EQ(profile.Count(), 4);
    EXPECT_EQ(profile.HostName(), QStringLiteral("Joaquim ação"));
}

// Runs the server-profile script with the file path and five values. A value the format cannot
// hold makes it exit with a non-zero code and write no file.
TEST(ServerProfile, TheWriterKeepsWhatItWritesAndRefusesWhatTheFormatCannotKeep)
{
    struct Caso
    {
        const char *nome;
        QStringList valores; // database, host, user, password, port
        bool escrito;
    };
    const Caso casos[] = {
        {"plain", {u"erp"_s, u"192.168.0.10"_s, u"robo"_s, u"segredo"_s, u"3306"_s}, true},
        {"accents and symbols", {u"erp_loja"_s, u"db.empresa.com.br"_s, u"robô"_s, u"s3nh@ção!#"_s, u"3307"_s}, true},
        {"capital F", {u"erp"_s, u"host"_s, u"robo"_s, u"SenhaForte"_s, u"3306"_s}, false},
        {"capital K", {u"erp"_s, u"host"_s, u"robo"_s, u"Kesha"_s, u"3306"_s}, false},
        {"capital A", {u"ERP_A"_s, u"host"_s, u"robo"_s, u"x"_s, u"3306"_s}, false},
        {"port not a number", {u"erp"_s, u"host"_s, u"robo"_s, u"x"_s, u"33o6"_s}, false},
        {"over 50 characters", {u"erp"_s, QString(51, u'h'), u"robo"_s, u"x"_s, u"3306"_s}, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(u"LOJA.CFG"_s);
        QProcess escritor;
        escritor.start(QStringLiteral(PAKUMO_SOURCE_DIR "/scripts/server-profile"), QStringList{arquivo} + caso.valores);
        // The wait gives up after 30 seconds.
        ASSERT_TRUE(escritor.waitForFinished(30000));
        const QString erros = QString::fromUtf8(escritor.readAllStandardError());
        EXPECT_EQ(escritor.exitCode() == 0, caso.escrito) << erros.toStdString();
        EXPECT_EQ(QFile::exists(arquivo), caso.escrito);
        if (!caso.escrito)
            continue;
        // Each accepted value must read back exactly through TServerProfile.
        const TServerProfile perfil = TServerProfile::LoadFromFile(arquivo);
        EXPECT_EQ(perfil.Database(), caso.valores[0]);
        EXPECT_EQ(perfil.HostName(), caso.valores[1]);
        EXPECT_EQ(perfil.User(), caso.valores[2]);
        EXPECT_EQ(perfil.Password(), caso.valores[3]);
        EXPECT_EQ(perfil.Port(), caso.valores[4].toInt());
    }
}
