CREATE TABLE [APP_DATA] ([NAME] TEXT(100) NOT NULL, [VALUE] TEXT, CONSTRAINT [sqlite_autoindex_APP_DATA_1] PRIMARY KEY ([NAME]));
INSERT INTO [APP_DATA] (NAME, VALUE) VALUES ('BASE_VERSION', '1.1');
-- Indices kept as text with a decimal comma become numbers with two decimals.
UPDATE [IPC] SET IPC = round(replace(printf('%s', IPC), ',', '.'), 2);
