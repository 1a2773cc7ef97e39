#pragma once

#include <QList>
#include <QString>

// Pakumo --check: reads the set-up as the service would and says, item by item, what is missing and
// how to fix it. It only looks: nothing is written in the program folder or the ERP.
class TVerificacaoInstalacao final
{
public:
    struct TItem
    {
        QString Nome;
        bool Ok = false;
        QString Detalhe;  // what was found, or what is wrong
        QString Correcao; // how to fix it (empty when Ok)
    };

    explicit TVerificacaoInstalacao(QString pastaPrograma);

    // Runs every check; needs an application object for the database driver and the network.
    void Verificar();

    const QList<TItem> &Itens() const { return FItens; }
    bool TudoCerto() const;
    // The table the operator reads, in Portuguese, with a closing line.
    QString Relatorio() const;

private:
    void VerificarErp();
    void VerificarBusca(const QString &site, const QString &chave);
    void VerificarScript();
    void Item(const QString &nome, bool ok, const QString &detalhe, const QString &correcao = {});

    QString FPasta;
    QList<TItem> FItens;
};

// Runs the check on the program folder and prints the report on standard output; the exit code
// is 0 only when everything is in order.
int VerificarInstalacao(const QString &pastaPrograma);
