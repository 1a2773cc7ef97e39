#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;
class TForm_AtualizaVersao;
struct TAtualizaVersaoEntrada;

// One update of the module to a given version, shown in the update window: download into a private
// temporary folder (each file checked against the version's signed manifest as it comes), unpack and
// check the package, back up the program, put the new one in its place with the old one's permission
// bits and start it. Every failure up to the replacement leaves the installed program as it was.
class TInstalaVersao final
{
public:
    TInstalaVersao(TForm_AtualizaVersao &form, const TAtualizaVersaoEntrada &entrada, const QString &modulo,
                   const QString &versao);
    ~TInstalaVersao();
    TInstalaVersao(const TInstalaVersao &) = delete;
    TInstalaVersao &operator=(const TInstalaVersao &) = delete;

    // True when the new version is in place and running.
    bool Executar();

    // A plain pause: the windows repaint, but no input is taken meanwhile.
    static void Pausa(int ms);

private:
    bool Desempacotar();
    bool Instalar();
    bool Iniciar();
    void Passo(const QString &texto, bool avancar = true);

    TForm_AtualizaVersao &FForm;
    const TAtualizaVersaoEntrada &FEntrada;
    QString FModulo;
    QString FVersao;
    std::unique_ptr<QTemporaryDir> FTemporaria;
};
