-- Monthly consumer price indices (Rosstat) published after October 2022, up to June 2025.
-- Only months the table lacks are added: a month the user entered or changed is kept.
INSERT INTO [IPC] (YEAR, MONTH, IPC)
SELECT v.column1, v.column2, v.column3 FROM (VALUES
(2022, 11, 100.37),
(2022, 12, 100.78),
(2023, 1, 100.84),
(2023, 2, 100.46),
(2023, 3, 100.37),
(2023, 4, 100.38),
(2023, 5, 100.31),
(2023, 6, 100.37),
(2023, 7, 100.63),
(2023, 8, 100.28),
(2023, 9, 100.87),
(2023, 10, 100.83),
(2023, 11, 101.11),
(2023, 12, 100.73),
(2024, 1, 100.86),
(2024, 2, 100.68),
(2024, 3, 100.39),
(2024, 4, 100.50),
(2024, 5, 100.74),
(2024, 6, 100.64),
(2024, 7, 101.14),
(2024, 8, 100.20),
(2024, 9, 100.48),
(2024, 10, 100.75),
(2024, 11, 101.43),
(2024, 12, 101.32),
(2025, 1, 101.23),
(2025, 2, 100.81),
(2025, 3, 100.65),
(2025, 4, 100.40),
(2025, 5, 100.43),
(2025, 6, 100.20)) AS v
WHERE NOT EXISTS (SELECT 1 FROM [IPC] i WHERE i.YEAR = v.column1 AND i.MONTH = v.column2);
UPDATE [APP_DATA] SET VALUE = '9.2.1' WHERE NAME = 'BASE_VERSION';
