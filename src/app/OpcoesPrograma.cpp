/*
 * Turns the program's own command-line arguments into TOpcoesPrograma and supplies the help text.
 * LerOpcoesPrograma walks the arguments from index 1. Each value option goes through valorDe,
 * which accepts both "--name value" and "--name=value" and moves the index past a separate value.
 * Values are then checked by endereco (file path or address) or numeroDe (positive integer).
 * Problems are gathered in Erros instead of stopping the parse, and arguments that match nothing
 * are skipped. ArquivoPrograma moves the executable's file name into the chosen folder.
 */
#include "OpcoesPrograma.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The value options are tried in the loop in a fixed order, and the first name that matches takes
// the argument.
const QString kPasta = u"--program-dir"_s;
const QString kWhatsApp = u"--whatsapp-url"_s;
const QString kScript = u"--js-url"_s;
const QString kSair = u"--exit-after-start"_s;
const QString kServico = u"--start-service"_s;
const QString kSemTela = u"--headless"_s;
const QString kRelogio = u"--clock"_s;
const QString kInatividade = u"--inactivity-ms"_s;
const QString kSimultaneos = u"--simultaneos"_s;
const QString kPausaHumano = u"--human-pause-ms"_s;

// "--name value" or "--name=value"; advances i past what it took.
bool valorDe(const QStringList &args, qsizetype &i, const QString &nome, QString &valor, QStringList &erros)
{
    const QString &arg = args.at(i);
    // "--clock=08:00:00" yields "08:00:00". A longer name such as "--clockx" matches neither this
    // form nor the exact comparison.
    if (arg.startsWith(nome + u'=')) {
        valor = arg.mid(nome.size() + 1);
        return true;
    }
    // For any other option, i is left unchanged so the caller can try the next name.
    if (arg != nome)
        return false;
    // A name with nothing after it is listed as an error but still counts as taken. valor stays
    // empty, and each branch skips empty values, keeping the default.
    if (i + 1 >= args.size()) {
        erros << nome + u" precisa de um valor"_s;
        return true;
    }
    // The separate value is taken whatever it is, even text that starts with "--". For [prog,
    // --simultaneos, 5], i moves from 1 to 2, and the loop's ++i then goes to 3.
    valor = args.at(++i);
    return true;
}

// A page address, or a local file given by its path.
QUrl endereco(const QString &texto)
{
    // An existing file wins, and a relative path is made absolute against the current directory.
    // Anything else is parsed as an address typed by a user.
    if (QFileInfo::exists(texto))
        return QUrl::fromLocalFile(QFileInfo(texto).absoluteFilePath());
    return QUrl::fromUserInput(texto);
}

// A whole number from 1 to 2^31-1; anything else is listed as an error.
void numeroDe(const QString &nome, const QString &valor, qint32 &destino, QStringList &erros)
{
    // toInt fails on text that is not a number and on values beyond qint32. "0", "-3", "+5" and
    // "2147483648" are all listed as errors, and destino is written only on success.
    bool ok = false;
    const qint32 numero = valor.toInt(&ok);
    if (ok && numero > 0 && !valor.startsWith(u'+'))
        destino = numero;
    else
        erros << nome + u": número inteiro positivo esperado, não \""_s + valor + u'"';
}

} // namespace

QString TOpcoesPrograma::ArquivoPrograma(const QString &executavel) const
{
    // With no folder set, the executable's path is returned unchanged.
    if (PastaPrograma.isEmpty())
        return executavel;
    // Only the file name is kept: "/usr/bin/robo" with the folder "/srv/r" becomes "/srv/r/robo".
    return QDir(PastaPrograma).absoluteFilePath(QFileInfo(executavel).fileName());
}

TOpcoesPrograma LerOpcoesPrograma(const QStringList &arguments)
{
    TOpcoesPrograma opcoes;
    // Index 0 is the program itself. valorDe can advance i further when an option takes the
    // following argument.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString valor;
        if (valorDe(arguments, i, kPasta, valor, opcoes.Erros)) {
            // "--program-dir=" or a missing value keeps the default. A relative folder is made
            // absolute against the current directory.
            if (!valor.isEmpty())
                opcoes.PastaPrograma = QDir(valor).absolutePath();
        } else if (valorDe(arguments, i, kWhatsApp, valor, opcoes.Erros)) {
            if (!valor.isEmpty())
                opcoes.WhatsAppUrl = endereco(valor);
        } else if (valorDe(arguments, i, kScript, valor, opcoes.Erros)) {
            if (!valor.isEmpty())
                opcoes.JSUrl = endereco(valor).toString();
        } else if (valorDe(arguments, i, kRelogio, valor, opcoes.Erros)) {
            if (valor.isEmpty())
                continue;
            // A valid time fixes Relogio. An invalid one is listed, and Relogio stays invalid, so
            // the real clock is used.
            const QTime hora = QTime::fromString(valor, u"HH:mm:ss"_s);
            if (hora.isValid())
                opcoes.Relogio = hora;
            else
                opcoes.Erros << kRelogio + u": hora HH:MM:SS esperada, não \""_s + valor + u'"';
        } else if (valorDe(arguments, i, kInatividade, valor, opcoes.Erros)) {
            // If numeroDe fails, the field keeps its default.
            if (!valor.isEmpty())
                numeroDe(kInatividade, valor, opcoes.TempoInatividade, opcoes.Erros);
        } else if (valorDe(arguments, i, kSimultaneos, valor, opcoes.Erros)) {
            if (!valor.isEmpty())
                numeroDe(kSimultaneos, valor, opcoes.Simultaneos, opcoes.Erros);
        } else if (valorDe(arguments, i, kPausaHumano, valor, opcoes.Erros)) {
            if (!valor.isEmpty())
                numeroDe(kPausaHumano, valor, opcoes.PausaHumano, opcoes.Erros);
        } else if (arg == u"--place-in-line"_s) {
            opcoes.AvisoFila = true;
        } else if (arg == kSair) {
            opcoes.SairAposIniciar = true;
        } else if (arg == kServico) {
            opcoes.IniciarServico = true;
        } else if (arg == kSemTela) {
            opcoes.SemTela = true;
            // Running without a display always starts the service too.
            opcoes.IniciarServico = true;
        } else if (arg == u"--check"_s) {
            opcoes.Verificar = true;
        } else if (arg == u"--help"_s || arg == u"-h"_s) {
            // Asking for help does not stop the parse, so errors in other arguments are still
            // gathered.
            opcoes.Ajuda = true;
        }
    }
    // Unmatched arguments, such as Qt's "-platform offscreen" pair, were skipped without being
    // listed.
    return opcoes;
}

QString AjudaOpcoesPrograma()
{
    // The defaults given here must match the initialisers in TOpcoesPrograma: 300000, 20 and
    // 1800000.
    return u"Uso: Pakumo [opções]\n"
           "  --program-dir PASTA   pasta do ERP.INI, do perfil do servidor e das configurações do\n"
           "                        WhatsApp (padrão: a pasta do executável)\n"
           "  --whatsapp-url URL    endereço do WhatsApp Web (padrão: https://web.whatsapp.com/)\n"
           "  --js-url URL          de onde o script de automação é atualizado\n"
           "  --exit-after-start    inicia e sai (também sem tela)\n"
           "  --start-service       pressiona \"Iniciar serviço\" ao abrir; sem tela, segue atendendo\n"
           "                        até ser encerrado\n"
           "  --headless            sem tela (serviço do sistema): inicia o serviço, escreve o log e o\n"
           "                        QR code de login na saída padrão e encerra com SIGTERM/SIGINT\n"
           "  --clock HH:MM:SS      a hora do dia que o robô vê, fixa (para testar o horário de\n"
           "                        atendimento)\n"
           "  --inactivity-ms N     tempo de inatividade das conversas em ms (padrão: 300000)\n"
           "  --simultaneos N       conversas atendidas ao mesmo tempo (padrão: 20)\n"
           "  --human-pause-ms N    silêncio do robô numa conversa depois que alguém da empresa\n"
           "                        escreveu nela, em ms (padrão: 1800000, 30 minutos)\n"
           "  --place-in-line       avisa uma vez a posição na fila a quem espera por um lugar\n"
           "                        (padrão: espera em silêncio)\n"
           "  --check               confere a instalação (ERP.INI, perfil, ERP, parâmetros, script,\n"
           "                        busca de endereços) sem gravar nada e sai; 0 quando está tudo certo\n"
           "  -h, --help            mostra esta ajuda\n"_s;
}
