#include "desktop/InstalaVersao.h"

#include "desktop/AtualizaVersao.h"
#include "desktop/Form_AtualizaVersao.h"
#include "services/FormatSettings.h"
#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "services/funcoes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {

// Copies origem over destino through a file beside it, so destino is never half written. The copy
// gets the permission bits of the program it replaces (anterior); without one, it is made
// executable whatever the package said.
bool Substituir(const QString &origem, const QString &destino, std::optional<QFile::Permissions> anterior)
{
    const QString provisorio = destino + QStringLiteral(".novo");
    QFile::remove(provisorio);
    if (!QFile::copy(origem, provisorio))
        return false;
    QFile::Permissions permissoes = QFile::permissions(provisorio) | QFile::ExeOwner | QFile::ExeUser;
    if (permissoes & QFile::ReadGroup)
        permissoes |= QFile::ExeGroup;
    if (permissoes & QFile::ReadOther)
        permissoes |= QFile::ExeOther;
    QFile::setPermissions(provisorio, anterior.value_or(permissoes));
    if (QFileInfo::exists(destino))
        QFile::remove(destino);
    if (!QFile::rename(provisorio, destino)) {
        QFile::remove(provisorio);
        return false;
    }
    return true;
}

} // namespace

void TInstalaVersao::Pausa(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

TInstalaVersao::TInstalaVersao(TForm_AtualizaVersao &form, const TAtualizaVersaoEntrada &entrada,
                               const QString &modulo, const QString &versao)
    : FForm(form)
    , FEntrada(entrada)
    , FModulo(modulo)
    , FVersao(versao)
{}

TInstalaVersao::~TInstalaVersao() = default;

bool TInstalaVersao::Executar()
{
    // A folder of our own: nothing left there by another run or another user can be taken for the
    // package, and whatever happens it goes away with every file in it.
    FTemporaria = std::make_unique<QTemporaryDir>(
        QDir(FEntrada.PastaTemporaria).filePath(QStringLiteral("pakumo-atualizacao-XXXXXX")));
    if (!FTemporaria->isValid()) {
        ShowError(QStringLiteral("Não foi possível criar a pasta temporária da atualização: %1")
                      .arg(FTemporaria->errorString()));
        return false;
    }
    if (!FForm.Download(FVersao, FTemporaria->path()))
        return false;
    if (!Desempacotar())
        return false;
    if (!Instalar())
        return false;
    return Iniciar();
}

bool TInstalaVersao::Desempacotar()
{
    // Every package must unpack whole before the program is touched. The program comes from the
    // version package alone: the others unpack to a folder of their own.
    const QString pacote = FTemporaria->filePath(QStringLiteral("pacote"));
    const QString complementos = FTemporaria->filePath(QStringLiteral("complementos"));
    const QList<QPair<QString, QString>> arquivos = {{FVersao + QStringLiteral(".zip"), pacote},
                                                     {QStringLiteral("dump.zip"), complementos},
                                                     {QStringLiteral("dll.zip"), complementos}};
    try {
        for (const auto &[arquivo, pasta] : arquivos) {
            UnZip(FTemporaria->filePath(arquivo), pasta);
            Pausa(FEntrada.Settings.PausaMs);
        }
    } catch (const EPakumoError &e) {
        ShowError(e.text());
        return false;
    }
    const QFileInfo novo(QDir(pacote).filePath(FModulo));
    if (!novo.isFile() || novo.size() == 0) {
        ShowError(QStringLiteral("O pacote da versão %1 não contém o aplicativo %2.").arg(FVersao, FModulo));
        return false;
    }
    return true;
}

void TInstalaVersao::Passo(const QString &texto, bool avancar)
{
    FForm.lblStatus->setText(texto);
    FForm.pbProgresso->setValue(avancar ? FForm.pbProgresso->value() + 1 : 0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TInstalaVersao::Instalar()
{
    const QDir programa(FEntrada.PastaPrograma);
    const QString atual = programa.filePath(FModulo);
    const QString antigo = atual + QStringLiteral(".old");
    const QString novo = QDir(FTemporaria->filePath(QStringLiteral("pacote"))).filePath(FModulo);
    const int pausa = FEntrada.Settings.PausaMs;

    FForm.pbProgresso->setVisible(true);
    FForm.pbProgresso->setMaximum(5);
    Passo(QStringLiteral("Iniciando atualização ..."), false);
    Pausa(pausa);

    Passo(QStringLiteral("Fazendo backup do aplicativo ..."));
    std::optional<QFile::Permissions> permissoes;
    if (QFileInfo::exists(atual)) {
        // Only the file's own bits: the "user" flags describe what this process may do (all of it,
        // for root) and would be written back as owner bits.
        permissoes = QFile::permissions(atual) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        const QString copia = programa.filePath(
            QStringLiteral("versoes/%1_%2")
                .arg(FModulo, FormatDateTime(QStringLiteral("yyyymmdd_hhmm"), QDateTime::currentDateTime())));
        QFile::remove(copia);
        // Without a backup the program is not replaced.
        if (!QFile::copy(atual, copia)) {
            ShowError(
                QStringLiteral("Não foi possível guardar uma cópia de %1 em %2; a atualização foi cancelada.")
                    .arg(atual, copia));
            return false;
        }
    }
    Pausa(pausa);

    // A running program may be renamed; its place is then free for the new one.
    Passo(QStringLiteral("Renomeando aplicativo ..."));
    QFile::remove(antigo);
    const bool renomeado = QFile::rename(atual, antigo);
    Pausa(pausa);

    Passo(QStringLiteral("Copiando aplicativo para o destino ..."));
    if (!Substituir(novo, atual, permissoes)) {
        if (renomeado && !QFileInfo::exists(atual))
            QFile::rename(antigo, atual);
        ShowError(QStringLiteral("Não foi possível copiar a versão %1 para %2; a atualização foi cancelada.")
                      .arg(FVersao, atual));
        return false;
    }
    Pausa(pausa);

    Passo(QStringLiteral("Apagando arquivos temporários..."));
    FTemporaria->remove();
    Pausa(pausa);

    Passo(QStringLiteral("Finalizando ..."));
    Pausa(pausa);
    return true;
}

bool TInstalaVersao::Iniciar()
{
    const QString programa = QDir(FEntrada.PastaPrograma).filePath(FModulo);
    const bool iniciado = FEntrada.IniciarPrograma
                              ? FEntrada.IniciarPrograma(programa)
                              : QProcess::startDetached(programa, {}, FEntrada.PastaPrograma);
    if (!iniciado) {
        // This program keeps running; the next start is already the new version.
        ShowError(QStringLiteral("A versão %1 foi instalada, mas não foi possível iniciá-la. Ela será usada "
                                 "quando o programa for aberto novamente.")
                      .arg(FVersao));
    }
    return iniciado;
}
