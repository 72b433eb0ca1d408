#pragma once
// Tests run on a real database: a template is created once per content of the
// shipped scripts, and every test gets its own copy in its own program folder.
#include "core/DBUtils.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kdvl::teste {

// Path of the template database (created on first use, shared by test processes).
QString BancoModelo();

// A program folder with PSMN.ini and a copy of the template in BD/KDVL.FDB.
// The folder is removed on destruction.
class TPastaTeste {
public:
    TPastaTeste();
    QString Caminho() const { return dir_.path(); }
    QString Arquivo(const QString& relativo) const;

private:
    QTemporaryDir dir_;
};

// Fixture: a program folder of its own and BancoDados connected to its copy.
// What a run of kdvl-cli printed.
struct TSaidaCli {
    int codigo = -1;
    QStringList linhas;  // standard output, empty lines left out
    QString erro;        // standard error, trimmed
};

class TBancoTeste : public ::testing::Test {
protected:
    // Runs kdvl-cli on this test's program folder. The command opens the
    // database itself: the test lets it go first and takes it back afterwards.
    TSaidaCli ExecutarCli(const QStringList& args);

    void SetUp() override;
    void TearDown() override;
    TIbxUtils& Db() { return *BancoDados; }
    QString Pasta() const { return pasta_->Caminho(); }

    std::unique_ptr<TPastaTeste> pasta_;
};

}  // namespace kdvl::teste
