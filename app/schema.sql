-- The empty KVD database: tables, declared keys and the reference rows.
-- Types: TEXT(n) text of at most n characters, SMALLINT/INTEGER integers,
-- DOUBLE numbers, DATE dates as 'YYYY-MM-DD' text, BOOLEAN 0/1, LONGTEXT memo.

CREATE TABLE TB_OPERADORA (
  NR_REGS_OPER     TEXT(6) NOT NULL PRIMARY KEY,
  NM_RAZAO_SOCIAL  TEXT(60),
  CD_CNPJ_OPER     TEXT(14),
  TX_EMAIL         TEXT(255)
);

CREATE TABLE TB_PLANO_REAJUSTE (
  SEQ_PLANO        SMALLINT NOT NULL,
  NR_REGS_OPER     TEXT(6) NOT NULL,
  NM_PLANO         TEXT(60),
  NR_REG_PLANO     TEXT(10),
  PRIMARY KEY (NR_REGS_OPER, SEQ_PLANO)
);
-- The plans in the order of the report by plan: the report's rows then come
-- plan by plan, each sorted on its own, instead of all sorted before the first.
CREATE INDEX IX_PLANO_REGISTRO ON TB_PLANO_REAJUSTE (NR_REGS_OPER, NR_REG_PLANO, SEQ_PLANO);

CREATE TABLE TB_CONTRATO_REAJUSTE (
  SEQ_PLANO        SMALLINT NOT NULL,
  NR_REGS_OPER     TEXT(6) NOT NULL,
  NR_CONTRATO      TEXT(20) NOT NULL,
  PRIMARY KEY (SEQ_PLANO, NR_REGS_OPER, NR_CONTRATO)
);

CREATE TABLE TB_COMUNICADO (
  NR_REGS_OPER           TEXT(6) NOT NULL,
  DT_INIC_VIGN           DATE NOT NULL,
  SEQ_COMUNICADO         SMALLINT NOT NULL,
  IN_TRANSMITIDO         BOOLEAN DEFAULT 0,
  VERSAO_KVD             TEXT(20),
  NR_PROTOCOLO_REGISTRO  TEXT(30),
  DT_PROTOCOLO_REGISTRO  DATE,
  PRIMARY KEY (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO)
);

CREATE TABLE TB_REAJUSTE (
  NR_REGS_OPER          TEXT(6) NOT NULL,
  DT_INIC_VIGN          DATE NOT NULL,
  SEQ_COMUNICADO        SMALLINT NOT NULL,
  SEQ_PLANO             SMALLINT NOT NULL,
  SEQ_REAJUSTE          SMALLINT NOT NULL,
  NR_CONTRATO           TEXT(20),
  IN_PATR               SMALLINT,
  DT_INIC_APLIC_REAJ    DATE,
  DT_FIM_APLIC_REAJ     DATE,
  DT_INIC_ANLS          DATE,
  DT_FIM_ANLS           DATE,
  PC_REAJ               DOUBLE,
  NR_BENE               INTEGER,
  TX_JUST_TECN          LONGTEXT,
  SG_UF_CONTRATO_REAJ   TEXT(2),
  CD_UF_CONTRATO_MAJO   TEXT(1),
  CD_MOTIVO_REAJUSTE    SMALLINT,
  LG_REAJUSTE_LINEAR    TEXT(1),
  LG_INT_FRANQ_COPART   TEXT(1),
  PC_REAJ_COPART_FRANQ  DOUBLE,
  CD_PLANO_OPER         TEXT(20),
  PRIMARY KEY (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE)
);
-- A communication's rows in the order of the report by contract: its first
-- page reads the first rows instead of sorting them all. Rows of one contract
-- and number in several plans come by plan, as sorting the join gave them.
CREATE INDEX IX_REAJUSTE_CONTRATO ON TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, NR_CONTRATO,
                                                  SEQ_REAJUSTE, SEQ_PLANO);

CREATE TABLE TB_ITEM_DESP_REAJUSTE (
  NR_REGS_OPER            TEXT(6) NOT NULL,
  DT_INIC_VIGN            DATE NOT NULL,
  SEQ_COMUNICADO          SMALLINT NOT NULL,
  SEQ_PLANO               SMALLINT NOT NULL,
  SEQ_REAJUSTE            SMALLINT NOT NULL,
  CD_ITEM_DESP_ASST       SMALLINT NOT NULL,
  VL_FRANQUIA_ITEM_ANTES  DOUBLE,
  VL_FRANQUIA_ITEM_APOS   DOUBLE,
  PC_FRANQUIA_ITEM_ANTES  DOUBLE,
  PC_FRANQUIA_ITEM_APOS   DOUBLE,
  VL_FRANQUIA_ITEM        DOUBLE,
  PC_FRANQUIA_ITEM        DOUBLE,
  TX_OBSERVACAO           TEXT(150),
  PRIMARY KEY (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST)
);

CREATE TABLE TB_COMUNICADO_SEM_REAJUSTE (
  NR_REGS_OPER    TEXT(6) NOT NULL,
  DT_INIC_VIGN    DATE NOT NULL,
  IN_TRANSMITIDO  BOOLEAN DEFAULT 0,
  PRIMARY KEY (NR_REGS_OPER, DT_INIC_VIGN)
);

CREATE TABLE TB_SEM_REAJUSTE (
  NR_CONTRATO   TEXT(20),
  SEQ_PLANO     SMALLINT,
  NR_REGS_OPER  TEXT(6),
  DT_INIC_VIGN  DATE,
  NR_BENE       INTEGER,
  IN_PATR       SMALLINT
);
CREATE INDEX IX_SEM_REAJUSTE ON TB_SEM_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO);

CREATE TABLE TA_SISTEMA (
  DE_VERSAO_SISTEMA  TEXT(20),
  DE_VERSAO_BANCO    TEXT(20)
);

CREATE TABLE TA_MOTIVO_REAJUSTE (
  CD_MOTIVO_REAJUSTE  SMALLINT NOT NULL PRIMARY KEY,
  NM_MOTIVO_REAJUSTE  TEXT(50)
);

CREATE TABLE TA_TIPO_ITEM_DESP_ASSISTENCIAL (
  CD_ITEM_DESP_ASST  SMALLINT NOT NULL PRIMARY KEY,
  DE_ITEM_DESP_ASST  TEXT(60),
  ID_EXPO            BOOLEAN DEFAULT 0,
  ID_EVEN            BOOLEAN DEFAULT 0,
  ID_TOTL_DESP       BOOLEAN DEFAULT 0,
  ID_RECP            BOOLEAN DEFAULT 0,
  ID_RECP_BENE       BOOLEAN DEFAULT 0,
  ID_RECP_SGRO       BOOLEAN DEFAULT 0
);

CREATE TABLE RL_TIPO_OPER_ITEM_DESP_ASST (
  CD_ITEM_DESP_ASST  SMALLINT NOT NULL,
  CD_QUADRO          TEXT(1) NOT NULL,
  NR_ORDE_ITEM       SMALLINT,
  PRIMARY KEY (CD_ITEM_DESP_ASST, CD_QUADRO)
);

CREATE TABLE TB_UF (
  UF     TEXT(2) NOT NULL PRIMARY KEY,
  CD_UF  SMALLINT
);

-- Reference rows.
INSERT INTO TA_SISTEMA (DE_VERSAO_SISTEMA, DE_VERSAO_BANCO) VALUES ('3.1.5', '3.1.5');

INSERT INTO TA_MOTIVO_REAJUSTE VALUES (1, 'Variação de Custos assistenciais');
INSERT INTO TA_MOTIVO_REAJUSTE VALUES (2, 'Variação no índice de utilização');
INSERT INTO TA_MOTIVO_REAJUSTE VALUES (3, 'Sem Reajuste');
INSERT INTO TA_MOTIVO_REAJUSTE VALUES (4, 'Outra');

-- ID_TOTL_DESP marks the types a new contract starts with (one zero row each).
INSERT INTO TA_TIPO_ITEM_DESP_ASSISTENCIAL (CD_ITEM_DESP_ASST, DE_ITEM_DESP_ASST, ID_EXPO, ID_EVEN, ID_TOTL_DESP) VALUES
  (2, 'Consultas médicas', 0, 1, 1),
  (3, 'Exames simples', 0, 1, 1),
  (4, 'Exames especiais', 0, 1, 1),
  (5, 'Internações', 1, 1, 1),
  (6, 'Consultas médicas eletivas', 0, 1, 1),
  (7, 'Demais despesas ambulatoriais', 0, 1, 1),
  (16, 'Terapias', 0, 1, 1),
  (20, 'Fisioterapia', 0, 1, 1),
  (21, 'Psicoterapia', 0, 1, 1),
  (22, 'Fonoaudiologia', 0, 1, 1),
  (23, 'Nutrição', 0, 1, 1),
  (34, 'Atendimento em pronto-socorro', 0, 1, 1),
  (35, 'Terapia ocupacional', 0, 1, 1),
  (37, 'Outros procedimentos ambulatoriais', 0, 1, 1),
  (38, 'Outros procedimentos hospitalares', 0, 1, 1),
  (199, 'Total ambulatorial', 0, 0, 0),
  (299, 'Total hospitalar', 0, 0, 0);

-- Item table of the current layout ("3"), in display order.
INSERT INTO RL_TIPO_OPER_ITEM_DESP_ASST (CD_ITEM_DESP_ASST, CD_QUADRO, NR_ORDE_ITEM) VALUES
  (6, '3', 1), (3, '3', 2), (4, '3', 3), (2, '3', 4), (5, '3', 5),
  (37, '3', 6), (34, '3', 7), (16, '3', 8), (20, '3', 9), (21, '3', 10),
  (22, '3', 11), (38, '3', 12), (23, '3', 13), (35, '3', 14), (7, '3', 15);
-- Item table of the older layout.
INSERT INTO RL_TIPO_OPER_ITEM_DESP_ASST (CD_ITEM_DESP_ASST, CD_QUADRO, NR_ORDE_ITEM) VALUES
  (2, '2', 1), (3, '2', 2), (4, '2', 3), (5, '2', 4), (6, '2', 5), (7, '2', 6),
  (16, '2', 7), (20, '2', 8), (21, '2', 9), (22, '2', 10), (23, '2', 11),
  (34, '2', 12), (35, '2', 13), (37, '2', 14), (38, '2', 15),
  (199, '2', 16), (299, '2', 17);

INSERT INTO TB_UF (UF, CD_UF) VALUES
  ('RO', 11), ('AC', 12), ('AM', 13), ('RR', 14), ('PA', 15), ('AP', 16), ('TO', 17),
  ('MA', 21), ('PI', 22), ('CE', 23), ('RN', 24), ('PB', 25), ('PE', 26), ('AL', 27),
  ('SE', 28), ('BA', 29), ('MG', 31), ('ES', 32), ('RJ', 33), ('SP', 35), ('PR', 41),
  ('SC', 42), ('RS', 43), ('MS', 50), ('MT', 51), ('GO', 52), ('DF', 53);
