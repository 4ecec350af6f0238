-- The tables of "Quayhold.db", shipped empty with the program.
-- Column order matters: the loaders read FileInfo_Table, TaskInfo_Table,
-- SystemConfig_Table, Mail_Table and Log_Table with "SELECT *" by position.
-- Texts are stored as the bytes the records hold; times are local-time texts
-- ("%d-%02d-%02d %02d:%02d:%02d", times of day "%d:%d:%d").

CREATE TABLE Device_Table (
    DeviceID        INTEGER,
    IsUsed          INTEGER,
    DeviceIP        TEXT,
    DeviceName      TEXT,
    Username        TEXT,
    Password        TEXT,
    Port            INTEGER,
    ConnectMode     INTEGER,
    Domain          TEXT,
    FlowCtrlValue   INTEGER,
    StartIP         INTEGER,
    ServerAddr      TEXT,
    DeviceAddr      TEXT,
    ServerPort      INTEGER,
    OsdUpdateTime   TEXT
);

CREATE TABLE Camera_Table (
    DeviceID        INTEGER,
    CameraIndex     INTEGER,
    IsAddToGroup    INTEGER,
    GroupID         INTEGER,
    IsAddToManual   INTEGER,
    IsIP            INTEGER,
    OsdChannelName  TEXT
);

CREATE TABLE Group_Table (
    GroupID         INTEGER,
    IsUsed          INTEGER,
    GroupName       TEXT,
    FilePath        TEXT,
    OrderIndex      INTEGER,
    State           INTEGER,
    StreamType      INTEGER
);

CREATE TABLE ScheduleWeekday_Table (
    GroupID         INTEGER,
    IsEanbel        INTEGER,
    Weekday         INTEGER,
    TaskStartTime   TEXT,
    Duration        INTEGER,
    FileDate        INTEGER,
    FileStartTime   TEXT,
    FileEndTime     TEXT,
    FileType        INTEGER,
    StreamType      INTEGER
);

CREATE TABLE ScheduleManul_Table (
    ManualPlanId    INTEGER,
    GroupName       TEXT,
    FileStartTime   TEXT,
    FileEndTime     TEXT,
    FileType        INTEGER,
    StreamType      INTEGER,
    IsChange        INTEGER,
    FilePath        TEXT,
    OrderIndex      INTEGER,
    State           INTEGER
);

CREATE TABLE FileInfo_Table (
    FileStartTime   TEXT,
    FileStopTime    TEXT,
    FileType        INTEGER,
    DownloadState   INTEGER,
    FileSize        INTEGER,
    GroupID         INTEGER,
    CameraIndex     INTEGER,
    IsPast          INTEGER,
    BackupType      INTEGER
);

CREATE TABLE TaskInfo_Table (
    TaskTime          TEXT,
    GroupID           INTEGER,
    CameraIndex       INTEGER,
    DownloadState     INTEGER,
    TotalChannelSize  INTEGER,
    IsPast            INTEGER,
    BackupType        INTEGER
);

CREATE TABLE SystemConfig_Table (
    IsAutoRun                   INTEGER,
    OSUsername                  TEXT,
    OSPassword                  TEXT,
    BackupMode                  INTEGER,
    DiskMode                    INTEGER,
    Disk                        TEXT,
    IsEnableEmail               INTEGER,
    ReconnetNum                 INTEGER,
    BackupParallelNumber        INTEGER,
    EmailWhenStartBackup        INTEGER,
    EmailWhenFinishBackup       INTEGER,
    EmailWhenBackupException    INTEGER,
    EmailWhenDiscardPastRecord  INTEGER,
    AutoChangeToPlanBackup      INTEGER
);

CREATE TABLE Mail_Table (
    SMTPAddr        TEXT,
    MailFrom        TEXT,
    MailTo          TEXT,
    MailCc          TEXT,
    MailName        TEXT,
    MailPassword    TEXT,
    Body            TEXT,
    Subject         TEXT,
    SMTPPort        INTEGER,
    EncryptionType  INTEGER
);

CREATE TABLE Log_Table (
    LogTime         TEXT,
    LogType         INTEGER,
    LogSubType      INTEGER,
    LogContents     TEXT
);

-- Lookups the program makes often.
CREATE INDEX Camera_Table_Device ON Camera_Table (DeviceID, CameraIndex);
CREATE INDEX Camera_Table_Group ON Camera_Table (GroupID);
CREATE INDEX FileInfo_Table_List ON FileInfo_Table (GroupID, BackupType, IsPast, CameraIndex);
CREATE INDEX TaskInfo_Table_List ON TaskInfo_Table (GroupID, BackupType, IsPast);
CREATE INDEX Log_Table_Time ON Log_Table (LogTime);
