-- Códigos de saque do FGTS que decorrem da rescisão do contrato.
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('01', 'Despedida sem justa causa, inclusive a indireta');
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('02', 'Despedida por culpa recíproca ou força maior');
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('03', 'Extinção da empresa, fechamento de estabelecimento ou falecimento do empregador individual');
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('04', 'Término normal do contrato a termo, inclusive temporário, ou do mandato de diretor não reconduzido');
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('05', 'Aposentadoria');
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('07', 'Rescisão por acordo entre as partes ou extinção de contrato intermitente (até 80% do saldo)');
INSERT INTO SFGTBT06_MOTIVO_SAQUE (CO_SAQUE, DE_SAQUE) VALUES ('23', 'Falecimento do trabalhador');
