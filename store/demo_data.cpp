// A small stock room to try the product with: the maintenance store of a
// factory, with a month of movement dated back from the day it is made.
//
// Records carry explicit numbers so that the documents can name them; the key
// sequences are moved past them at the end. The stock totals are left to the
// item tables' triggers, and the last costs are set as the entries would.
#include <iterator>
#include <string>
#include <vector>

#include "store/schema.h"

namespace quarvo {
namespace {

// Rows that both schemas hold. Documents leave out the columns that later
// versions added: their defaults (user 1, employee 0) fit the older rows.
const char* const kCommonRows[] = {
    // Groups.
    "INSERT INTO T06_GRUPOS (T06_NumGrupo, T06_Grupo, T06_Desativado) VALUES (1, 'ELÉTRICA', FALSE)",
    "INSERT INTO T06_GRUPOS (T06_NumGrupo, T06_Grupo, T06_Desativado) VALUES (2, 'HIDRÁULICA', FALSE)",
    "INSERT INTO T06_GRUPOS (T06_NumGrupo, T06_Grupo, T06_Desativado) VALUES (3, 'FERRAMENTAS', FALSE)",
    "INSERT INTO T06_GRUPOS (T06_NumGrupo, T06_Grupo, T06_Desativado) VALUES (4, 'EPI - PROTEÇÃO INDIVIDUAL', FALSE)",
    "INSERT INTO T06_GRUPOS (T06_NumGrupo, T06_Grupo, T06_Desativado) VALUES (5, 'LIMPEZA E CONSERVAÇÃO', FALSE)",

    // Cost centres.
    "INSERT INTO T07_CENCUS (T07_NumCC, T07_CentroCusto, T07_Desativado) VALUES (1, 'MANUTENÇÃO PREDIAL', FALSE)",
    "INSERT INTO T07_CENCUS (T07_NumCC, T07_CentroCusto, T07_Desativado) VALUES (2, 'PRODUÇÃO', FALSE)",
    "INSERT INTO T07_CENCUS (T07_NumCC, T07_CentroCusto, T07_Desativado) VALUES (3, 'ADMINISTRATIVO', FALSE)",

    // Suppliers.
    "INSERT INTO T08_FORNEC (T08_NumFornec, T08_Fornecedor, T08_RazaoSocial, T08_Contato, T08_CNPJ, T08_Inscricao,"
    " T08_Email, T08_Site, T08_Telefone1, T08_Telefone2, T08_Endereco, T08_Bairro, T08_Cidade, T08_Estado, T08_CEP,"
    " T08_PontoRefer, T08_Obs1, T08_Obs2, T08_Desativado) VALUES (1, 'ELETROSUL MATERIAIS ELÉTRICOS',"
    " 'ELETROSUL COMÉRCIO DE MATERIAIS ELÉTRICOS LTDA', 'RICARDO MENDES', '12.345.678/0001-95', '244.118.530.112',"
    " 'vendas@eletrosul.example.com', 'www.eletrosul.example.com', '(19) 3234-5678', '(19) 99812-3456',"
    " 'AV. JOHN BOYD DUNLOP, 1450', 'JARDIM IPAUSSURAMA', 'CAMPINAS', 'SP', '13060-000',"
    " 'AO LADO DO POSTO SHELL', 'ENTREGA EM ATÉ 2 DIAS ÚTEIS', 'PEDIDO MÍNIMO R$ 300,00', FALSE)",
    "INSERT INTO T08_FORNEC (T08_NumFornec, T08_Fornecedor, T08_RazaoSocial, T08_Contato, T08_CNPJ, T08_Inscricao,"
    " T08_Email, T08_Site, T08_Telefone1, T08_Telefone2, T08_Endereco, T08_Bairro, T08_Cidade, T08_Estado, T08_CEP,"
    " T08_PontoRefer, T08_Obs1, T08_Obs2, T08_Desativado) VALUES (2, 'HIDROFORTE TUBOS E CONEXÕES',"
    " 'HIDROFORTE COMÉRCIO DE TUBOS E CONEXÕES LTDA', 'SANDRA KOWALSKI', '23.456.789/0001-95', '90.512.334-07',"
    " 'comercial@hidroforte.example.com', 'www.hidroforte.example.com', '(41) 3022-4410', '',"
    " 'RUA JOÃO BETTEGA, 3200', 'PORTÃO', 'CURITIBA', 'PR', '81070-001',"
    " 'EM FRENTE AO TERMINAL PORTÃO', '', '', FALSE)",
    "INSERT INTO T08_FORNEC (T08_NumFornec, T08_Fornecedor, T08_RazaoSocial, T08_Contato, T08_CNPJ, T08_Inscricao,"
    " T08_Email, T08_Site, T08_Telefone1, T08_Telefone2, T08_Endereco, T08_Bairro, T08_Cidade, T08_Estado, T08_CEP,"
    " T08_PontoRefer, T08_Obs1, T08_Obs2, T08_Desativado) VALUES (3, 'FERRAGENS SÃO JORGE',"
    " 'FERRAGENS E FERRAMENTAS SÃO JORGE LTDA', 'MARCOS ANTÔNIO', '34.567.891/0001-84', '062.771.409.0085',"
    " 'atendimento@saojorge.example.com', '', '(31) 3471-2200', '(31) 3471-2201',"
    " 'AV. CRISTIANO MACHADO, 815', 'CIDADE NOVA', 'BELO HORIZONTE', 'MG', '31170-800',"
    " '', 'ACEITA BOLETO 28 DIAS', '', FALSE)",
    "INSERT INTO T08_FORNEC (T08_NumFornec, T08_Fornecedor, T08_RazaoSocial, T08_Contato, T08_CNPJ, T08_Inscricao,"
    " T08_Email, T08_Site, T08_Telefone1, T08_Telefone2, T08_Endereco, T08_Bairro, T08_Cidade, T08_Estado, T08_CEP,"
    " T08_PontoRefer, T08_Obs1, T08_Obs2, T08_Desativado) VALUES (4, 'PROTEGE EPI E LIMPEZA',"
    " 'PROTEGE DISTRIBUIDORA DE EPI E PRODUTOS DE LIMPEZA EIRELI', 'LUCIANA FARIAS', '45.678.912/0001-55',"
    " '096/3318842', 'pedidos@protege.example.com', 'www.protege.example.com', '(51) 3342-9080', '',"
    " 'AV. ASSIS BRASIL, 4320', 'SÃO SEBASTIÃO', 'PORTO ALEGRE', 'RS', '91060-000',"
    " 'PRÓXIMO AO SHOPPING', 'CERTIFICADOS DE APROVAÇÃO (CA) EM DIA', '', FALSE)",

    // Materials: group, name, unit, EAN-13, NCM, place, minimum, ideal, weight (kg), notes.
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (1, 1, 'CABO FLEXÍVEL 2,5 MM² AZUL 750V', 'M', '7896543210111', '8544.49.00', 'CORREDOR A - PRAT. 01',"
    " 100, 300, 0.025, 'ROLO DE 100 M', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (2, 1, 'DISJUNTOR MONOPOLAR DIN 20A CURVA C', 'UN', '7896543210234', '8536.20.00', 'CORREDOR A - PRAT. 02',"
    " 5, 15, 0.11, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (3, 1, 'TOMADA 2P+T 10A BRANCA COM PLACA 4X2', 'UN', '7896543210357', '8536.69.90', 'CORREDOR A - PRAT. 02',"
    " 10, 30, 0.08, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (4, 1, 'LÂMPADA LED BULBO 9W E27 BIVOLT 6500K', 'UN', '7898912345110', '8539.52.00', 'CORREDOR A - PRAT. 03',"
    " 12, 40, 0.05, 'FRÁGIL', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (5, 1, 'FITA ISOLANTE 19 MM X 20 M PRETA', 'UN', '7896543210470', '3919.10.00', 'CORREDOR A - PRAT. 03',"
    " 10, 30, 0.06, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (6, 2, 'TUBO PVC SOLDÁVEL 25 MM BARRA 6 M', 'BR', '7891357924117', '3917.23.00', 'PÁTIO COBERTO - GANCHEIRA',"
    " 5, 20, 1.2, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (7, 2, 'JOELHO 90° PVC SOLDÁVEL 25 MM', 'UN', '7891357924230', '3917.40.00', 'CORREDOR B - PRAT. 01',"
    " 20, 60, 0.02, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (8, 2, 'REGISTRO DE ESFERA PVC SOLDÁVEL 25 MM', 'UN', '7891357924353', '8481.80.99', 'CORREDOR B - PRAT. 01',"
    " 3, 10, 0.15, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (9, 2, 'FITA VEDA ROSCA 18 MM X 25 M', 'UN', '7891357924476', '3919.90.00', 'CORREDOR B - PRAT. 02',"
    " 10, 30, 0.03, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (10, 2, 'ADESIVO PLÁSTICO PARA PVC 175 G', 'TB', '7894681357118', '3506.10.90', 'CORREDOR B - PRAT. 02',"
    " 4, 12, 0.2, 'INFLAMÁVEL: GUARDAR LONGE DO CALOR', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (11, 3, 'CHAVE DE FENDA 1/4 X 6\" CABO EMBORRACHADO', 'UN', '7892468135119', '8205.40.00',"
    " 'CORREDOR C - GAVETEIRO 1', 3, 8, 0.12, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (12, 3, 'ALICATE UNIVERSAL 8\" ISOLADO 1000V', 'UN', '7892468135232', '8203.20.10', 'CORREDOR C - GAVETEIRO 1',"
    " 2, 6, 0.35, 'EMPRESTAR SÓ COM REQUISIÇÃO', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (13, 3, 'TRENA DE AÇO 5 M', 'UN', '7894681357231', '9017.80.10', 'CORREDOR C - GAVETEIRO 2',"
    " 2, 6, 0.25, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (14, 3, 'BROCA AÇO RÁPIDO 6 MM', 'UN', '7892468135355', '8207.50.11', 'CORREDOR C - GAVETEIRO 2',"
    " 5, 20, 0.01, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (15, 4, 'LUVA DE VAQUETA CANO CURTO', 'PR', '7897531246112', '4203.29.00', 'CORREDOR D - PRAT. 01',"
    " 12, 36, 0.15, 'CA 12345', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (16, 4, 'ÓCULOS DE PROTEÇÃO INCOLOR ANTIEMBAÇANTE', 'UN', '7897531246235', '9004.90.20', 'CORREDOR D - PRAT. 01',"
    " 6, 20, 0.04, 'CA 23456', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (17, 4, 'PROTETOR AURICULAR TIPO PLUGUE', 'PR', '7897531246358', '3926.90.90', 'CORREDOR D - PRAT. 02',"
    " 20, 60, 0.01, 'CA 34567', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (18, 4, 'CAPACETE DE SEGURANÇA BRANCO COM JUGULAR', 'UN', '7897531246471', '6506.10.00', 'CORREDOR D - PRAT. 02',"
    " 3, 10, 0.4, 'CA 45678', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (19, 5, 'DETERGENTE NEUTRO CONCENTRADO 5 L', 'GL', '7893692581116', '3402.20.00', 'DEPÓSITO DE LIMPEZA',"
    " 2, 6, 5.2, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (20, 5, 'PANO DE CHÃO ALVEJADO 50 X 70 CM', 'UN', '7893692581239', '6307.10.00', 'DEPÓSITO DE LIMPEZA',"
    " 10, 30, 0.12, '', '', FALSE)",
    "INSERT INTO T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Unidade, T04_CodBarra, T04_NCM,"
    " T04_Local, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Obs1, T04_Obs2, T04_Desativado) VALUES"
    " (21, 5, 'SACO DE LIXO PRETO 100 L (PACOTE COM 100)', 'PC', '7893692581352', '3923.21.90', 'DEPÓSITO DE LIMPEZA',"
    " 2, 8, 2.1, '', '', FALSE)",

    // Entry 1: plumbing received a month ago, without an order.
    "INSERT INTO T12_ENTRA1 (T12_NumEntrada, T12_NumFornec, T12_NumPedido, T12_Data, T12_NF, T12_Obs1, T12_Obs2)"
    " VALUES (1, 2, 0, CURRENT_DATE - 30, '004512', 'COMPRA À VISTA NO BALCÃO', '')",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, 6, 20, 21.9)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, 7, 50, 1.35)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, 8, 10, 32)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, 9, 30, 3.2)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, 10, 12, 14.5)",

    // Order 1: electrical material, received four days later as entry 2.
    "INSERT INTO T10_PEDID1 (T10_NumPedido, T10_NumFornec, T10_Data, T10_Obs1, T10_Obs2, T10_VirouEntrada)"
    " VALUES (1, 1, CURRENT_DATE - 22, 'REPOSIÇÃO MENSAL DO ELÉTRICO', 'FRETE CIF', CURRENT_DATE - 18)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, 1, 200, 2.89)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, 2, 10, 18.5)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, 3, 20, 9.9)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, 4, 30, 12.9)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, 5, 40, 4.75)",
    "INSERT INTO T12_ENTRA1 (T12_NumEntrada, T12_NumFornec, T12_NumPedido, T12_Data, T12_NF, T12_Obs1, T12_Obs2)"
    " VALUES (2, 1, 1, CURRENT_DATE - 18, '018877', 'REF. PEDIDO 000001', '')",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (2, 1, 200, 2.89)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (2, 2, 10, 18.5)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (2, 3, 20, 9.9)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (2, 4, 30, 12.9)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (2, 5, 40, 4.75)",

    // Entry 3: tools and protective equipment.
    "INSERT INTO T12_ENTRA1 (T12_NumEntrada, T12_NumFornec, T12_NumPedido, T12_Data, T12_NF, T12_Obs1, T12_Obs2)"
    " VALUES (3, 3, 0, CURRENT_DATE - 12, '103344', 'BOLETO PARA 28 DIAS', '')",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (3, 11, 10, 11.9)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (3, 12, 6, 38)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (3, 13, 8, 19.9)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (3, 14, 20, 6.4)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (3, 16, 15, 8.9)",
    "INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (3, 18, 10, 27.5)",

    // Requisition 1, served the next day by exit 1.
    "INSERT INTO T14_REQUI1 (T14_NumRequis, T14_Data, T14_Obs1, T14_Obs2, T14_NumUsuario, T14_VirouSaida)"
    " VALUES (1, CURRENT_DATE - 8, 'TROCA DOS CIRCUITOS DO REFEITÓRIO', '', 1, CURRENT_DATE - 7)",
    "INSERT INTO T15_REQUI2 (T15_NumRequis, T15_NumMaterial, T15_Qtd) VALUES (1, 1, 30)",
    "INSERT INTO T15_REQUI2 (T15_NumRequis, T15_NumMaterial, T15_Qtd) VALUES (1, 5, 2)",

    // Exits at the entries' unit costs; no balance goes below zero.
    "INSERT INTO T16_SAIDA1 (T16_NumSaida, T16_NumCC, T16_NumRequis, T16_Data, T16_NF, T16_Obs1, T16_Obs2,"
    " T16_NumUsuario) VALUES (1, 1, 1, CURRENT_DATE - 7, 'RM-0001', 'TROCA DOS CIRCUITOS DO REFEITÓRIO', '', 1)",
    "INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, 1, 30, 2.89)",
    "INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, 5, 2, 4.75)",
    "INSERT INTO T16_SAIDA1 (T16_NumSaida, T16_NumCC, T16_NumRequis, T16_Data, T16_NF, T16_Obs1, T16_Obs2,"
    " T16_NumUsuario) VALUES (2, 2, 0, CURRENT_DATE - 5, 'RM-0002', 'VAZAMENTO NA LINHA DE ÁGUA DA PRENSA 3', '', 1)",
    "INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (2, 6, 2, 21.9)",
    "INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (2, 7, 6, 1.35)",
    "INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (2, 9, 1, 3.2)",

    // Loss 1.
    "INSERT INTO T18_PERDA1 (T18_NumPerda, T18_Data, T18_Obs1, T18_Obs2)"
    " VALUES (1, CURRENT_DATE - 4, 'LÂMPADAS QUEBRADAS NO MANUSEIO', '')",
    "INSERT INTO T19_PERDA2 (T19_NumPerda, T19_NumMaterial, T19_Qtd, T19_Valor) VALUES (1, 4, 2, 12.9)",

    // Order 2, still open.
    "INSERT INTO T10_PEDID1 (T10_NumPedido, T10_NumFornec, T10_Data, T10_Obs1, T10_Obs2)"
    " VALUES (2, 4, CURRENT_DATE - 3, 'EPI E LIMPEZA DO TRIMESTRE', '')",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (2, 15, 24, 14.9)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (2, 17, 50, 1.1)",
    "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (2, 19, 6, 22.5)",

    // Loan 1: the pliers came back, the tape measure is still out.
    "INSERT INTO T20_EMPRE1 (T20_NumEmprest, T20_Data, T20_Obs1, T20_Obs2, T20_NumUsuario)"
    " VALUES (1, CURRENT_DATE - 2, 'MEDIÇÃO DO GALPÃO NOVO', '', 1)",
    "INSERT INTO T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd, T21_Devolucao) VALUES (1, 13, 1, NULL)",
    "INSERT INTO T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd, T21_Devolucao)"
    " VALUES (1, 12, 1, CURRENT_DATE - 1)",

    // Last cost: the unit cost of the latest entry item in force, as entries set it.
    "UPDATE T04_MATERI SET"
    " T04_UltCusto = (SELECT FIRST 1 T13_Valor FROM T13_ENTRA2 JOIN T12_ENTRA1 ON T12_NumEntrada = T13_NumEntrada"
    "   WHERE T13_NumMaterial = T04_NumMaterial AND T13_Exclusao IS NULL ORDER BY T12_Data DESC, T12_NumEntrada DESC),"
    " T04_DataUltCusto = (SELECT MAX(T12_Data) FROM T13_ENTRA2 JOIN T12_ENTRA1 ON T12_NumEntrada = T13_NumEntrada"
    "   WHERE T13_NumMaterial = T04_NumMaterial AND T13_Exclusao IS NULL)"
    " WHERE EXISTS (SELECT 1 FROM T13_ENTRA2 WHERE T13_NumMaterial = T04_NumMaterial AND T13_Exclusao IS NULL)",
};

// Rows of the tables and columns that only the current schema has.
const char* const kCurrentRows[] = {
    "INSERT INTO T22_FUNCIO (T22_NumFunc, T22_Funcionario, T22_Desativado) VALUES (1, 'JOÃO BATISTA DA SILVA', FALSE)",
    "INSERT INTO T22_FUNCIO (T22_NumFunc, T22_Funcionario, T22_Desativado) VALUES (2, 'MARIA APARECIDA SOUZA', FALSE)",
    "INSERT INTO T22_FUNCIO (T22_NumFunc, T22_Funcionario, T22_Desativado) VALUES (3, 'CARLOS EDUARDO PEREIRA', FALSE)",
    "INSERT INTO T22_FUNCIO (T22_NumFunc, T22_Funcionario, T22_Desativado) VALUES (4, 'ANA PAULA OLIVEIRA', FALSE)",
    "UPDATE T14_REQUI1 SET T14_NumFunc = 1 WHERE T14_NumRequis = 1",
    "UPDATE T16_SAIDA1 SET T16_NumFunc = 1 WHERE T16_NumSaida = 1",
    "UPDATE T16_SAIDA1 SET T16_NumFunc = 2 WHERE T16_NumSaida = 2",
    "UPDATE T20_EMPRE1 SET T20_NumFunc = 3 WHERE T20_NumEmprest = 1",
};

// Moves a key sequence past the numbers given by hand, whatever its current
// value, so that the next record saved gets the next free number.
std::string AlignSequence(const std::string& sequence, const std::string& table, const std::string& key) {
  // Builds an EXECUTE BLOCK that reads the highest key in the table, or 0 when the table is empty
  // through COALESCE. It then adds to the sequence the difference between that key and the
  // sequence's current value, read by GEN_ID with step 0, so the sequence ends equal to the key
  // whatever it held before. Example: with key 21 and the sequence at 0 the step is 21, and with
  // the sequence at 30 the step is -9; both leave 21. The names are spliced into the text as
  // given, so they must be plain identifiers. The result is assigned to ignorado only so that the
  // call forms a statement.
  return "EXECUTE BLOCK AS\n"
         "  DECLARE ultimo INTEGER;\n"
         "  DECLARE ignorado BIGINT;\n"
         "BEGIN\n"
         "  SELECT COALESCE(MAX(" + key + "), 0) FROM " + table + " INTO :ultimo;\n"
         "  ignorado = GEN_ID(" + sequence + ", ultimo - GEN_ID(" + sequence + ", 0));\n"
         "END";
}

}  // namespace

// Returns the statements that fill a database with the demonstration stock room, in the order they
// must run: the common rows, then the current-schema rows, then one sequence alignment per
// numbered table. legacy selects the older schema, which has neither the employee table nor the
// employee columns, so those statements are left out. Records carry fixed numbers (groups 1–5,
// cost centres 1–3, suppliers 1–4, materials 1–21, entries 1–3, orders 1–2, requisition 1, exits
// 1–2, loss 1, loan 1) so that documents can refer to one another before any sequence moves.
std::vector<std::string> DemoDataStatements(bool legacy) {
  // Copies each constant row into a std::string and keeps the array order, which the data relies
  // on. Each header precedes its items, and order 1 precedes entry 2, which names it. The
  // last-cost UPDATE comes after every entry item it reads. Example: material 1 appears only in
  // entry 2, so it gets 2.89 dated CURRENT_DATE - 18. Materials 15, 17 and 19 to 21 have no entry
  // item, so the WHERE EXISTS leaves their last cost untouched.
  std::vector<std::string> out(std::begin(kCommonRows), std::end(kCommonRows));
  // Appended after the common rows because its UPDATEs set the employee on requisition 1, exits 1
  // and 2 and loan 1, and those rows must already exist. The employee number used by each UPDATE
  // (1, 1, 2, 3) must be one of the four employees inserted just before. On the legacy schema the
  // table and these columns are absent, so the whole block is skipped.
  if (!legacy) out.insert(out.end(), std::begin(kCurrentRows), std::end(kCurrentRows));

  // Pairs each sequence with the table and key column it must be moved past; the three names are
  // spliced into the EXECUTE BLOCK text.
  struct Sequence {
    const char* sequence;
    const char* table;
    const char* key;
  };
  // Built at compile time, so each call only walks the array. The item tables that hold document
  // lines are not listed and are not aligned here. After the inserts the listed tables top out at
  // 21 materials, 5 groups, 3 cost centres, 4 suppliers, 2 orders, 3 entries, 1 requisition, 2
  // exits, 1 loss and 1 loan. Each sequence ends at that number.
  static constexpr Sequence kSequences[] = {
      {"GEN04_MATERI", "T04_MATERI", "T04_NumMaterial"}, {"GEN06_GRUPOS", "T06_GRUPOS", "T06_NumGrupo"},
      {"GEN07_CENCUS", "T07_CENCUS", "T07_NumCC"},       {"GEN08_FORNEC", "T08_FORNEC", "T08_NumFornec"},
      {"GEN10_PEDID1", "T10_PEDID1", "T10_NumPedido"},   {"GEN12_ENTRA1", "T12_ENTRA1", "T12_NumEntrada"},
      {"GEN14_REQUI1", "T14_REQUI1", "T14_NumRequis"},   {"GEN16_SAIDA1", "T16_SAIDA1", "T16_NumSaida"},
      {"GEN18_PERDA1", "T18_PERDA1", "T18_NumPerda"},    {"GEN20_EMPRE1", "T20_EMPRE1", "T20_NumEmprest"},
  };
  // Runs after every insert because each block reads the key's MAX at the moment it runs. If it
  // ran earlier, it would leave the sequence below a number given by hand, and a later record
  // could be handed that same number.
  for (const Sequence& s : kSequences) out.push_back(AlignSequence(s.sequence, s.table, s.key));
  // Kept apart from kSequences because T22_FUNCIO exists only in the current schema; its sequence
  // ends at 4, the highest employee number inserted.
  if (!legacy) out.push_back(AlignSequence("GEN22_FUNCIO", "T22_FUNCIO", "T22_NumFunc"));
  // The list holds every common row, then the current rows unless legacy, then 10 alignments for
  // the legacy schema or 11 for the current one.
  return out;
}

}  // namespace quarvo
