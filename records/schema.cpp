/*
 * Defines the store's schema as an ordered list of steps, where element n holds the SQL statements
 * that take a store from version n to n + 1. Only the step from 0 to 1 is defined here. It creates
 * unit_record with indexes on started_at and serial, and the step_result and measurement tables.
 * Both of those are keyed by (record_uid, seq) and refer to unit_record.uid.
 */
#include "records/schema.h"

namespace zel::records {

// A measurement keeps a number in value_number or a text in value_text. The (name, value_number)
// index serves lookups by measurement name, such as the yield report's grouping of signal values.
const QList<QStringList>& SchemaSteps() {
  // The list is built once, on the first call, and kept for the program's life, so the returned
  // reference stays valid. started_at is VARCHAR(24) because the stored time text is exactly 24
  // characters: 10 for the date, 1 for T, 12 for the time with milliseconds and 1 for Z.
  static const QList<QStringList> steps = {
      // 0 -> 1: records, steps, measurements.
      {
          QStringLiteral("CREATE TABLE unit_record ("
                         " uid VARCHAR(36) PRIMARY KEY,"
                         " run_uid VARCHAR(36) NOT NULL,"
                         " station VARCHAR(255) NOT NULL,"
                         " operator_name VARCHAR(255) NOT NULL,"
                         " test VARCHAR(64) NOT NULL,"
                         " port VARCHAR(1024) NOT NULL,"
                         " port_index INTEGER NOT NULL,"
                         " serial VARCHAR(255),"
                         " revision VARCHAR(255),"
                         " round INTEGER NOT NULL,"
                         " started_at VARCHAR(24) NOT NULL,"
                         " duration_ms BIGINT NOT NULL,"
                         " outcome VARCHAR(16) NOT NULL,"
                         " failure_code VARCHAR(64),"
                         " reason TEXT,"
                         " exit_code INTEGER NOT NULL)"),
          QStringLiteral("CREATE INDEX unit_record_started ON unit_record (started_at)"),
          QStringLiteral("CREATE INDEX unit_record_serial ON unit_record (serial)"),
          QStringLiteral("CREATE TABLE step_result ("
                         " record_uid VARCHAR(36) NOT NULL REFERENCES unit_record (uid),"
                         " seq INTEGER NOT NULL,"
                         " name VARCHAR(64) NOT NULL,"
                         " outcome VARCHAR(16) NOT NULL,"
                         " duration_ms BIGINT NOT NULL,"
                         " message TEXT,"
                         " PRIMARY KEY (record_uid, seq))"),
          QStringLiteral("CREATE TABLE measurement ("
                         " record_uid VARCHAR(36) NOT NULL REFERENCES unit_record (uid),"
                         " seq INTEGER NOT NULL,"
                         " step VARCHAR(64) NOT NULL,"
                         " name VARCHAR(64) NOT NULL,"
                         " value_number DOUBLE PRECISION,"
                         " value_text TEXT,"
                         " unit VARCHAR(32),"
                         " low DOUBLE PRECISION,"
                         " high DOUBLE PRECISION,"
                         " passed INTEGER,"
                         " PRIMARY KEY (record_uid, seq))"),
          QStringLiteral("CREATE INDEX measurement_name ON measurement (name, value_number)"),
      },
  };
  return steps;
}

}  // namespace zel::records
