-- Opções do SIMPLES informadas no estabelecimento.
INSERT INTO SFGTBT02_TIPO_OPCAO_SIMPLES (NU_SIMPLES, DE_SIMPLES) VALUES (1, 'Não optante');
INSERT INTO SFGTBT02_TIPO_OPCAO_SIMPLES (NU_SIMPLES, DE_SIMPLES) VALUES (2, 'Optante');
INSERT INTO SFGTBT02_TIPO_OPCAO_SIMPLES (NU_SIMPLES, DE_SIMPLES) VALUES (3, 'Optante - faturamento anual superior a R$ 1.200.000,00');
INSERT INTO SFGTBT02_TIPO_OPCAO_SIMPLES (NU_SIMPLES, DE_SIMPLES) VALUES (4, 'Não optante - produtor rural pessoa física (CEI e FPAS 604) com faturamento acima de R$ 1.200.000,00');
INSERT INTO SFGTBT02_TIPO_OPCAO_SIMPLES (NU_SIMPLES, DE_SIMPLES) VALUES (5, 'Não optante - empresa com liminar para não recolher a contribuição social da LC 110/2001');
INSERT INTO SFGTBT02_TIPO_OPCAO_SIMPLES (NU_SIMPLES, DE_SIMPLES) VALUES (6, 'Optante - faturamento superior a R$ 1.200.000,00, com liminar contra a contribuição da LC 110/2001');
