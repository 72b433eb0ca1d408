#pragma once
// Employer rows of SFGTBG02_EMPRESA: the shared base of the establishment and
// the responsible party, with the validations both screens use.
#include "register/Endereco.h"
#include "core/Negocio.h"

#include <memory>

namespace kdvl {

// A number column bound from its text: NULL when blank; a text that is no
// number is bound as text, which the column refuses.
void NumeroOuNulo(TComandoPreparado& comando, int indice, const QString& texto);

class TEstabelecimento : public TNegocio {
public:
    TEstabelecimento();
    ~TEstabelecimento() override;

    int TipoInscricao = 0;
    QString Inscricao;  // digits, 14 wide as read
    QString RazaoSocial;
    QString EstadoEmpresa;
    QString DDD;
    QString Telefone;

    TEndereco& Endereco();
    QString InscricaoFormatada() const;
    qint64 InscricaoNumero() const { return Inscricao.toLongLong(); }

    virtual bool LocalizarPorChave(int tipo, const QString& inscricao);

    // Validations: each sets CodigoMensagem and returns false on its first failed rule.
    bool ValidarTipoInscricao();
    bool ValidarInscricao();
    bool ValidarRazaoSocial(bool completo);
    bool ValidarLogradouro();
    bool ValidarBairro();
    bool ValidarCidade();
    bool ValidarCEP();
    bool ValidarUF();
    bool ValidarDDD();
    bool ValidarTelefone();

protected:
    void DefinirConsulta() override;
    void LiberarPartes() override;
    void CarregarLinha() override;
    virtual void LimparPropriedades();
    bool ValidarTextoEndereco(QString& texto, const QString& codigo);
    QString ChaveSQL(const QString& alias = QStringLiteral("EMP.")) const;

private:
    std::unique_ptr<TEndereco> endereco_;
};

}  // namespace kdvl
