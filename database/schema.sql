-- The Vobix database: every table and every row a fresh database ships with.
-- The build turns this script into data/VOBIX.db, keyed with the database password.
-- Text columns compare without regard to case, as users expect of names.
-- Yes/No columns hold 0 or 1 and default to 0; dates are ISO text yyyy-mm-dd.

CREATE TABLE Cabinet (
    FileType      INTEGER NOT NULL DEFAULT 21,
    CabinetID     TEXT COLLATE NOCASE PRIMARY KEY,
    Name          TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    Desc50        TEXT COLLATE NOCASE,
    CreatedDate   DATE,
    CabinetLocked INTEGER NOT NULL DEFAULT 0,
    Del           INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Drawer (
    FileType      INTEGER NOT NULL DEFAULT 22,
    CabinetID     TEXT COLLATE NOCASE,
    DrawerID      TEXT COLLATE NOCASE PRIMARY KEY,
    Name          TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    Desc50        TEXT COLLATE NOCASE,
    CreatedDate   DATE,
    DrawerLocked  INTEGER NOT NULL DEFAULT 0,
    Del           INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX DrawerByCabinet ON Drawer (CabinetID);

CREATE TABLE Folder (
    FileType      INTEGER NOT NULL DEFAULT 23,
    DrawerID      TEXT COLLATE NOCASE,
    FolderID      TEXT COLLATE NOCASE PRIMARY KEY,
    Name          TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    Desc50        TEXT COLLATE NOCASE,
    CreatedDate   DATE,
    FolderLocked  INTEGER NOT NULL DEFAULT 0,
    Del           INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX FolderByDrawer ON Folder (DrawerID);

CREATE TABLE Document (
    DocumentID     TEXT COLLATE NOCASE PRIMARY KEY,
    FolderID       TEXT COLLATE NOCASE,
    Name           TEXT COLLATE NOCASE,
    Description    TEXT COLLATE NOCASE,
    Desc50         TEXT COLLATE NOCASE,
    DocumentLocked INTEGER NOT NULL DEFAULT 0,
    DocDate        DATE,
    DocRef         TEXT COLLATE NOCASE,
    DocAmt         REAL,
    Field1         TEXT COLLATE NOCASE,
    Field2         TEXT COLLATE NOCASE,
    FileName       TEXT COLLATE NOCASE,
    FileType       INTEGER,
    FileSize       INTEGER,
    Del            INTEGER NOT NULL DEFAULT 0
);
-- By folder, and within it by name: listing a folder and the duplicate-name check of each
-- new document read only the folder's rows. It carries the rest of what the trees and the
-- search's joins read of a document, so that walking the whole filing needs no look-up in
-- the table for each document.
CREATE INDEX DocumentByFolder ON Document (FolderID, Name, Del, DocumentID, DocumentLocked);
CREATE INDEX DocumentByDate ON Document (DocDate);
-- A search for words reads only the documents whose name or whole description they are,
-- each side of the OR through its own index, and within it only the dates asked for. Names
-- repeat (thousands of invoices), so the name index also carries the amount and what the
-- search lists of a document: such a search reads no table row for the documents it
-- passes over. A database made before these were added searches on without them, only
-- slower.
CREATE INDEX DocumentByName ON Document (Name, DocDate, DocAmt, Del, FolderID, DocumentID, DocumentLocked);
CREATE INDEX DocumentByDescription ON Document (Description, DocDate);

CREATE TABLE OnHold (
    SeqNum   INTEGER PRIMARY KEY,
    Name     TEXT COLLATE NOCASE,
    FileName TEXT COLLATE NOCASE,
    FileType INTEGER,
    FileSize INTEGER
);

CREATE TABLE DelCab (
    CabinetID     TEXT COLLATE NOCASE PRIMARY KEY,
    Name          TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    FileType      INTEGER,
    Del           INTEGER NOT NULL DEFAULT 0,
    CreatedDate   DATE,
    CabinetLocked INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE DelDra (
    DrawerID      TEXT COLLATE NOCASE PRIMARY KEY,
    CabinetID     TEXT COLLATE NOCASE,
    Name          TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    FileType      INTEGER,
    Del           INTEGER NOT NULL DEFAULT 0,
    CreatedDate   DATE,
    DrawerLocked  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE DelFol (
    FolderID      TEXT COLLATE NOCASE PRIMARY KEY,
    DrawerID      TEXT COLLATE NOCASE,
    Name          TEXT COLLATE NOCASE,
    Description   TEXT COLLATE NOCASE,
    FileType      INTEGER,
    Del           INTEGER NOT NULL DEFAULT 0,
    CreatedDate   DATE,
    FolderLocked  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE DelDoc (
    DocumentID     TEXT COLLATE NOCASE PRIMARY KEY,
    FolderID       TEXT COLLATE NOCASE,
    Name           TEXT COLLATE NOCASE,
    Description    TEXT COLLATE NOCASE,
    DocDate        DATE,
    DocAmt         REAL,
    DocRef         TEXT COLLATE NOCASE,
    FileName       TEXT COLLATE NOCASE,
    FileType       INTEGER,
    FileSize       INTEGER,
    Del            INTEGER NOT NULL DEFAULT 0,
    DocumentLocked INTEGER NOT NULL DEFAULT 0,
    Field1         TEXT COLLATE NOCASE,
    Field2         TEXT COLLATE NOCASE
);

CREATE TABLE ScannerSetting (
    IdxFld           INTEGER PRIMARY KEY,
    ObjectType       INTEGER,
    ColorType        INTEGER,
    CompressionType  INTEGER,
    FileType         INTEGER,
    Resolution       INTEGER,
    Quality          INTEGER,
    Pages            INTEGER,
    ShowOnRightClick INTEGER NOT NULL DEFAULT 0,
    VobixPassword    TEXT COLLATE NOCASE,
    Field1Caption    TEXT COLLATE NOCASE,
    Field2Caption    TEXT COLLATE NOCASE,
    DeviceName       TEXT COLLATE NOCASE
);

CREATE TABLE SelectedKey (
    SelectedKey TEXT COLLATE NOCASE,
    UsedCount   INTEGER
);

CREATE TABLE KeyHistory (
    IdxFld INTEGER PRIMARY KEY AUTOINCREMENT,
    KeyID  TEXT COLLATE NOCASE
);

CREATE TABLE FileTypeExtensions (
    SeqNum              INTEGER,
    FileType            TEXT COLLATE NOCASE PRIMARY KEY,
    FileTypeDescription TEXT COLLATE NOCASE,
    OpenWith            TEXT COLLATE NOCASE
);

CREATE TABLE Export (
    SelectedID TEXT COLLATE NOCASE,
    Name       TEXT COLLATE NOCASE,
    FileSize   INTEGER
);
-- A document is listed once, so removing its row and the counters agree.
CREATE UNIQUE INDEX ExportBySelectedID ON Export (SelectedID);

-- A data file whose new version took its place in a committed transaction, and the id of
-- that step, which the hidden name of the old version it kept carries until it goes: a kept
-- version whose id no row here holds was never committed, and is put back. Earlier versions
-- stored the kept version's dev:inode:size:mtime instead. Names compare byte for byte, as the
-- file system does.
CREATE TABLE ReplacedFile (
    FileName TEXT COLLATE BINARY PRIMARY KEY,
    Previous TEXT
);

-- The holding area (cabinet, drawer and the folder its held items hang under) and the
-- recycle-bin root.
INSERT INTO Cabinet (FileType, CabinetID, Name, Description, Desc50, CreatedDate, CabinetLocked, Del)
VALUES (21, '000001', 'ONHOLD', 'Scanned items waiting to be filed', 'Scanned items waiting to be filed', '2026-01-01', 0, 0);
INSERT INTO Cabinet (FileType, CabinetID, Name, Description, Desc50, CreatedDate, CabinetLocked, Del)
VALUES (21, '000002', 'RECYCLE', 'Deleted items', 'Deleted items', '2026-01-01', 0, 0);
INSERT INTO Drawer (FileType, CabinetID, DrawerID, Name, Description, Desc50, CreatedDate, DrawerLocked, Del)
VALUES (22, '000001', '000001', 'Scanned Items', 'Scanned items waiting to be filed', 'Scanned items waiting to be filed', '2026-01-01', 0, 0);
INSERT INTO Folder (FileType, DrawerID, FolderID, Name, Description, Desc50, CreatedDate, FolderLocked, Del)
VALUES (23, '000001', '000001', 'Waiting to be Filed', 'Scanned items waiting to be filed', 'Scanned items waiting to be filed', '2026-01-01', 0, 0);

-- Settings: row 1 the defaults, row 2 the current settings. Black and white documents,
-- CCITT Group 4 TIFF at 200 dpi, single page.
INSERT INTO ScannerSetting (IdxFld, ObjectType, ColorType, CompressionType, FileType, Resolution, Quality, Pages,
                            ShowOnRightClick, VobixPassword, Field1Caption, Field2Caption, DeviceName)
VALUES (1, 0, 0, 4, 2, 200, 75, 1, 0, NULL, 'Field1', 'Field2', NULL);
INSERT INTO ScannerSetting (IdxFld, ObjectType, ColorType, CompressionType, FileType, Resolution, Quality, Pages,
                            ShowOnRightClick, VobixPassword, Field1Caption, Field2Caption, DeviceName)
VALUES (2, 0, 0, 4, 2, 200, 75, 1, 0, NULL, 'Field1', 'Field2', NULL);

INSERT INTO SelectedKey (SelectedKey, UsedCount) VALUES (NULL, 0);

-- Open-with rules by the last three characters of a file name. Image types open in the
-- built-in viewer; "IFF" and "PEG" catch ".tiff" and ".jpeg".
INSERT INTO FileTypeExtensions (SeqNum, FileType, FileTypeDescription, OpenWith) VALUES
    (1,  'TIF', 'TIFF image', 'Vobix'),
    (2,  'IFF', 'TIFF image (.tiff)', 'Vobix'),
    (3,  'BMP', 'Bitmap image', 'Vobix'),
    (4,  'JPG', 'JPEG image', 'Vobix'),
    (5,  'PEG', 'JPEG image (.jpeg)', 'Vobix'),
    (6,  'GIF', 'GIF image', 'Vobix'),
    (7,  'PNG', 'PNG image', 'Vobix'),
    (8,  'ICO', 'Icon', 'Vobix'),
    (9,  'PDF', 'PDF document', 'Windows associated program'),
    (10, 'DOC', 'Word document', 'Windows associated program'),
    (11, 'XLS', 'Excel workbook', 'Windows associated program'),
    (12, 'ODT', 'OpenDocument text', 'Windows associated program'),
    (13, 'ODS', 'OpenDocument spreadsheet', 'Windows associated program'),
    (14, 'TXT', 'Plain text', 'Windows associated program'),
    (15, 'RTF', 'Rich text', 'Windows associated program'),
    (16, 'HTM', 'Web page', 'Windows associated program'),
    (17, 'URL', 'Internet shortcut', 'Windows associated program'),
    (18, 'ALL OTHERS', 'All other file types', 'Windows associated program');
