-- Tipos de arquivo de troca com o banco. 1, 2, 4, 5 e 8 são recebidos; 3, 6 e 7 são gerados;
-- 9 identifica recolhimentos rescisórios gerados por versões anteriores do sistema.
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (1, 'Importação da Folha de Pagamento');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (2, 'Retorno de Saldo Rescisório');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (3, 'Recolhimento Rescisório');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (4, 'Retorno de Ocorrências de Chave de Identificação');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (5, 'Retorno de Guias Processadas');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (6, 'Solicitação de Reenvio de Guias Processadas');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (7, 'Solicitação de Saldo Rescisório');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (8, 'Rejeição de Solicitação de Reenvio');
INSERT INTO SFGTBT12_TIPO_ARQUIVO (NU_ARQUIVO, DE_ARQUIVO) VALUES (9, 'Recolhimento Rescisório de Versão Anterior');
