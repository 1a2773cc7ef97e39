#pragma once

#include "data/ConversaGravada.h"
#include "data/DAOConnection.h"
#include "data/DAOQuery.h"
#include "data/DadosCliente.h"
#include "data/DadosEntrega.h"
#include "services/MemTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class TBotDAO;

// How the data module is set up before its start-up runs.
struct TBotDAOOptions final
{
    // Folder of ERP.INI and the server profile; empty: the executable's folder.
    QString ProgramDir;
    // The application update check, run at start-up with the company CNPJ when one is known.
    std::function<void(TBotDAO &dao, const QString &cnpj)> AtualizaVersao;
    // Only looks: no schema additions, and ERP.INI is not written back (for checking a set-up).
    bool SomenteLeitura = false;
};

// Why the data module's start-up could not reach the ERP. A wrong set-up needs a person; an ERP that
// does not answer (yet) is worth trying again.
enum class TFalhaErp
{
    Nenhuma,
    Configuracao, // ERP.INI, the server profile or the ERP's answer (access, database, columns)
    Inalcancavel, // refused, timed out, unknown host, connection lost
};

struct TFalhaInicio final
{
    TFalhaErp Tipo = TFalhaErp::Nenhuma;
    // What is wrong, naming the file, setting or server and what it must hold (Portuguese).
    QString Texto;
    explicit operator bool() const { return Tipo != TFalhaErp::Nenhuma; }
};

// The data module: ERP.INI and the server profile, the ERP connection, the company parameter row,
// the schema additions and every data operation of the robot. Created once at program start; its
// start-up never stops the program (a wrong set-up ends in one message box; every failure is kept in
// FalhaInicio).
class TBotDAO final
{
public:
    explicit TBotDAO(TBotDAOOptions options = {});
    // Writes the company CNPJ back to ERP.INI when the file was read (never creates it; not when
    // read-only).
    ~TBotDAO();
    TBotDAO(const TBotDAO &) = delete;
    TBotDAO &operator=(const TBotDAO &) = delete;

    const QString &ProgramDir() const { return FProgramDir; }
    QString IniFileName() const;

    // How the last start-up (or Reconectar) ended.
    const TFalhaInicio &FalhaInicio() const { return FFalhaInicio; }
    // Runs the start-up's connection again (ERP.INI and the profile read anew, the parameter row,
    // the schema additions), without message box or update check; true when the ERP now answers.
    bool Reconectar();

    // Reopens the parameter row and derives the business hours from it again.
    void ReabrirParametros();

    // Price of a run of km for a customer; 0 when no band of the price table matches.
    double RetornaValorFrete(double km, qint32 cliente);
    // "street, number, district, city" of a customer (never empty: the separators always appear).
    QString retornaEnderecoCliente(qint32 cliente);
    // Records the run; its number, or 0 when it could not be recorded. Raises EDAOIncerto when the
    // connection went before the ERP answered: the run may be there (procuraEntrega).
    qint32 insereEntrega(const TDadosEntrega &conversaAtual);
    // The number of the customer's newest run recorded from exactly this request (same day and
    // second, addresses, value); 0 when there is none.
    qint32 procuraEntrega(const TDadosEntrega &entrega);
    // Report of one of the customer's runs; empty when there is no such run.
    QString verificaStatusEntrega(qint32 entrega, qint32 cliente);
    // The active customer registered with the WhatsApp number telefone (country code first);
    // 0 and an empty name when there is none.
    qint32 verificaCliente(const QString &telefone, QString &nome, TDadosCliente &dados);

    void RegistrarPromocoes(const QByteArray &vFileStream);
    void RegistrarEndereco(const QByteArray &vFileStream);
    // The picture registered last; empty when none was.
    QByteArray MostrarPromocoes();
    QByteArray MostrarEndereco();

    // The conversations in progress (tbl_conversa): written whole, one row per contact.
    void GravarConversa(const TConversaGravada &conversa);
    void ApagarConversa(const QString &contato);
    // Writes and removes several in one transaction: all of it or nothing.
    void GravarConversas(const QList<TConversaGravada> &gravar, const QStringList &apagar);
    // All of them, in their creation order.
    QList<TConversaGravada> ConversasGravadas();
    // Chats a person of the company serves (tbl_conversa_pausa): the moment each pause ends, ms since
    // the epoch, one row per contact.
    void GravarPausa(const QString &contato, qint64 fim);
    // The pauses not ended at agora; ended ones are removed.
    QHash<QString, qint64> PausasGravadas(qint64 agora);
    // The phone number behind a WhatsApp id (tbl_contato_fone): kept when the page gives both,
    // read when it gives the id alone; empty when none is known.
    void GravarTelefoneContato(const QString &contato, const QString &fone);
    QString TelefoneContato(const QString &contato);

    static QString ListaMenu();
    static QStringList ListaOpcoes();

    QString _CNPJ;
    QString _versao;
    QString _novaversao;
    QTime hora_inicio{0, 0};
    QTime hora_fim{0, 0};
    QString horario_atendimento;
    QString impressora4;
    QString tipoimpressora4;

    TDAOConnection con;
    TDAOQuery qaux{con};
    TDAOQuery qparametros{con};
    TDAOQuery Qatualizador{con};
    TDAOQuery qconversas{con}; // its own, so that a write between two steps disturbs no other query

    // The shape of a Distance Matrix reply (answer, elements, distances); nothing fills them any more,
    // geo reads the reply itself.
    TMemTable cdsroteirizacao;
    TMemTable cdsitemsroteirizacao;
    TMemTable cdsdistancias;

    // The robot's own tables and columns ("table" or "table.column") that the ERP does not have yet.
    QStringList AdicoesQueFaltam();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void qparametrosBeforeOpen(TDAOQuery &query);
    void ConectarPeloPerfil(const QString &servidorLogado);
    // Reads ERP.INI, connects through the profile it names and opens the parameter row; the
    // failure, if any, is kept in FFalhaInicio.
    void Conectar(bool verificarVersao);
    void CalcularHorario();
    void AtualizarEsquema();
    bool ExisteNoEsquema(const QString &tabela, const QString &coluna);
    QByteArray LerImagem(const QString &sql);
    void GravarImagem(const QString &sql, const QByteArray &imagem);

    QString FProgramDir;
    TFalhaInicio FFalhaInicio;
    bool FIniLido = false; // ERP.INI was there: only then is the CNPJ written back
    bool FSomenteLeitura = false;
    std::function<void(TBotDAO &, const QString &)> FAtualizaVersao;
};
