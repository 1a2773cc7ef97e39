/*
 * Exercises the installation check on a working set-up built from a test database, a program
 * folder and a stubbed HTTP address service. Each case breaks one piece and runs
 * TVerificacaoInstalacao on the folder. Falhas runs the check once and returns the names of the
 * failed items. It also keeps the report text for the assertions and checks that TudoCerto agrees
 * with an empty list. Prepara must run before each case, because cases change shared database
 * rows, files and stub routes. A last test runs the built program with --check on an empty folder
 * and reads its exit code and standard output.
 */
#include "app/VerificacaoInstalacao.h"

#include "support/ErpProgramFolder.h"
#include "support/HttpStub.h"
#include "support/TestDatabase.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// Reads a whole file, or gives an empty array when the file can't be opened, so comparing an
// absent file doesn't stop the test here.
QByteArray Conteudo(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A set-up as the README describes it: ERP.INI, the profile, the parameter row, a price band, the
// script, and an address service that answers.
class VerificacaoTest : public ::testing::Test
{
protected:
    // Running Prepara in the constructor means even the first case in the table-driven test starts
    // from the good set-up.
    VerificacaoTest() { Prepara(); }

    // The good set-up, written anew over whatever a case broke.
    void Prepara()
    {
        // Both tables are emptied first, so the inserts below leave exactly one parameter row and
        // one price band whatever an earlier case added or changed.
        db.exec(u"delete from parametros"_s);
        db.exec(u"delete from tabela_valor_raio"_s);
        // One case writes ConfTZapto.ini with a key but no signature, and removing the file here
        // keeps that break out of later cases.
        QFile::remove(pasta.file(u"ConfTZapto.ini"_s));
        // The site column holds the stub's base URL, so the check's address lookup reaches the
        // stub. The hours run forwards (08:00 to 18:00) and the distance mode is 'R'. Cases below
        // break each of these.
        db.exec(u"insert into parametros (empresa, fantasia, fone, site, google_chave, "
                "motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, lisqueta_tempocoleta, "
                "lisqueta_calculokm) values (1, 'KESTRAL MOTOS', '(81) 3333-4444', '"_s +
                enderecos.baseUrl().toString(QUrl::StripTrailingSlash) +
                u"', 'chave-teste', '08:00:00', '18:00:00', 30, 'R')"_s);
        // One band from 0 to 5 with value 10.00 and no client, and the 'no price band' case
        // deletes it to make that item fail.
        db.exec(u"insert into tabela_valor_raio (km1, km2, valor, cliente) values (0, 5, 10.00, null)"_s);
        // The profile is built from the test database's own connection values, so the ERP item can
        // log in. The wrong-password case rewrites it with only the password changed.
        pasta.writeProfile(u"LOJA"_s, profileFor(db));
        pasta.writeIni(u"LOJA"_s);
        pasta.writeRaw(u"js.abr"_s, Conteudo(QStringLiteral(PAKUMO_SOURCE_DIR "/sim/js.abr")));
        // The stub answers in the form the check accepts: address and two coordinates separated by
        // '#', ending in '|'. The 'another format' case registers the same route again with a body
        // whose coordinates aren't numbers.
        enderecos.on("GET", u"/sistema/getPlaces.php"_s,
                     HttpStub::Response{200, {{"Content-Type", "text/plain"}},
                                        "Av. Paulista, 1000 - Bela Vista, S\xc3\xa3o Paulo - SP#-23.5651#-46.6525|"});
    }

    // The names of the items that failed, in order.
    QStringList Falhas()
    {
        // A fresh checker for each call, so nothing from an earlier run carries over. The report
        // is kept in the fixture so failing assertions can print it.
        TVerificacaoInstalacao verificacao(pasta.path());
        verificacao.Verificar();
        relatorio = verificacao.Relatorio();
        QStringList nomes;
        for (const auto &item : verificacao.Itens()) {
            // Items are collected in the checker's order, so callers compare against an exact
            // expected list.
            if (!item.Ok)
                nomes.append(item.Nome);
        }
        // TudoCerto must be true exactly when no item failed.
        EXPECT_EQ(verificacao.TudoCerto(), nomes.isEmpty());
        return nomes;
    }

    TestDatabase db;
    HttpStub enderecos;
    ProgramFolder pasta;
    QString relatorio;
};

TEST_F(VerificacaoTest, AGoodSetUpIsAllRightAndNothingIsWritten)
{
    // The folder listing and the ERP.INI bytes are taken before the check, to show afterwards that
    // the check created and rewrote nothing.
    const QStringList antes = QDir(pasta.path()).entryList(QDir::Files);
    const QByteArray ini = Conteudo(pasta.file(u"ERP.INI"_s));
    // Without tbl_conversa the check still passes, and the report still names the table.
    db.exec(u"drop table if exists tbl_conversa"_s);

    EXPECT_EQ(Falhas(), QStringList()) << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains(u"Tudo certo."_s)) << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains(u"tbl_conversa"_s)) << relatorio.toStdString();
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), antes);
    EXPECT_EQ(Conteudo(pasta.file(u"ERP.INI"_s)), ini);
    // One request to the stub: the address lookup is made once per run.
    EXPECT_EQ(enderecos.requests().size(), 1u);
}

TEST_F(VerificacaoTest, EachBrokenPieceIsNamedWithItsFix)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> quebra;
        QStringList falhas;
        QString noRelatorio;
    };
    // The generated key only supplies a public key for ConfTZapto.ini, with no signature written
    // next to the script.
    Ed25519TestKey chave;
    const std::vector<Caso> casos = {
        {"no Google key", [this] { db.exec(u"update parametros set google_chave = ''"_s); },
         {u"Chave do Google"_s}, u"parametros.google_chave"_s},
        {"no price band", [this] { db.exec(u"delete from tabela_valor_raio"_s); }, {u"Tabela de preços"_s},
         u"tabela_valor_raio"_s},
        {"hours the wrong way round",
         [this] { db.exec(u"update parametros set motoboy_horaini_funcionamento = '19:00:00'"_s); },
         {u"Horário de atendimento"_s}, u"motoboy_horafin_funcionamento"_s},
        {"unknown distance mode", [this] { db.exec(u"update parametros set lisqueta_calculokm = 'X'"_s); },
         {u"Cálculo da distância"_s}, u"\"R\""_s},
        {"address service in another format",
         [this] {
             enderecos.on("GET", u"/sistema/getPlaces.php"_s,
                          HttpStub::Response{200, {}, "Av. Paulista#norte#oeste"});
         },
         {u"Busca de endereços"_s}, u"endereço#latitude#longitude"_s},
        {"no script", [this] { QFile::remove(pasta.file(u"js.abr"_s)); }, {u"Script de automação"_s},
         u"js.abr"_s},
        {"a key without a signature",
         [this, &chave] {
             pasta.writeRaw(u"ConfTZapto.ini"_s,
                            (u"[Tzapto Comp]\r\nChave Publica JS="_s + chave.PublicKeyBase64() + u"\r\n"_s).toUtf8());
         },
         {u"Assinatura do script"_s}, u"sign-file"_s},
        {"wrong password",
         [this] {
             ProfileValues valores = profileFor(db);
             valores.password = u"errada"_s;
             pasta.writeProfile(u"LOJA"_s, valores);
         },
         {u"ERP"_s}, u"Access denied"_s},
        {"no ERP.INI", [this] { QFile::remove(pasta.file(u"ERP.INI"_s)); }, {u"ERP"_s}, u"ERP.INI"_s},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The good set-up is restored before each break, so each case expects only its own item to
        // fail.
        Prepara();
        caso.quebra();
        // A wrong password and an absent ERP.INI both fail only the 'ERP' item, and the report
        // text tells them apart.
        EXPECT_EQ(Falhas(), caso.falhas) << relatorio.toStdString();
        EXPECT_TRUE(relatorio.contains(caso.noRelatorio)) << relatorio.toStdString();
        EXPECT_TRUE(relatorio.contains(u"problema(s) a corrigir"_s));
    }
}

// The program itself: the exit code tells, and nothing lands in the folder it was pointed at.
TEST(VerificacaoPrograma, AnEmptyFolderFailsWithoutWritingAnything)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcess programa;
    // PAKUMO_BIN_DIR is joined to the literal at compile time, and --program-dir points the
    // program at the empty temporary folder.
    programa.start(u"" PAKUMO_BIN_DIR "/Pakumo"_s, {u"--check"_s, u"--program-dir"_s, pasta.path()});
    // Up to 60 s to finish; the ASSERT ends the test if the program hangs.
    ASSERT_TRUE(programa.waitForFinished(60000));
    const QString saida = QString::fromUtf8(programa.readAllStandardOutput());
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
    // Exit code 1 marks a failed check, and the output is printed if it differs.
    EXPECT_EQ(programa.exitCode(), 1) << saida.toStdString();
    EXPECT_TRUE(saida.contains(u"ERP.INI não encontrado"_s)) << saida.toStdString();
    EXPECT_TRUE(saida.contains(u"js.abr"_s)) << saida.toStdString();
    // Hidden entries count too, so even a hidden file left in the folder fails the test.
    EXPECT_TRUE(QDir(pasta.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
