-- The counters (and every parameter read) are found by name alone; without an index on it
-- the counter's UPDATE locks every row of the table on its way to the one it changes, so
-- invoice and payment numbers and any settings change queue behind each other.
ALTER TABLE rendszer ADD INDEX IF NOT EXISTS idx_rendszer_name (Azonositonev);
