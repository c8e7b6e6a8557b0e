/*
 * Checks a parsed XML tree against the JUnit report rules and returns every broken rule as one
 * readable line. Three lambdas record unknown attributes, missing attributes and out-of-place
 * children into one shared list. The walk goes from the root through each suite to its properties
 * and test cases. Along the way it tallies cases, failures, errors and skips, then compares them
 * with the counts the suite and the root state.
 */
#pragma once
// The rules a JUnit report must keep to be taken by the strictest readers
// in use (the Jenkins xunit plugin's schema, junit-10.xsd, and the Ant
// schema), spelled out here and checked on the tree Python's XML parser
// read (support/xml_tree.h): which element may hold which, which attributes
// each may carry, which it must, a time as the schema's number, and counts
// that agree with the cases.

#include "support/xml_tree.h"

#include <QRegularExpression>
#include <QSet>

namespace zel::test {

// Empty when `root` keeps every rule; otherwise each rule it breaks.
inline QStringList JunitRuleProblems(const XmlElement& root) {
  QStringList problems;
  // Flags each attribute of `e` that is not in `names`; an empty set means the element may carry
  // no attributes at all.
  const auto allowed = [&](const XmlElement& e, const QSet<QString>& names) {
    for (auto it = e.attributes.begin(); it != e.attributes.end(); ++it) {
      if (!names.contains(it.key())) problems << e.tag + " carries the attribute " + it.key();
    }
  };
  const auto required = [&](const XmlElement& e, const QStringList& names) {
    for (const QString& name : names) {
      if (!e.attributes.contains(name)) problems << e.tag + " lacks the attribute " + name;
    }
  };
  const auto children = [&](const XmlElement& e, const QSet<QString>& tags) {
    for (const XmlElement& child : e.children) {
      if (!tags.contains(child.tag)) problems << e.tag + " holds a " + child.tag;
    }
  };
  // A time is digits with an optional fraction: "1.25" passes, while "1,25", "-1" and "1e3" are
  // reported.
  static const QRegularExpression time(QStringLiteral("^[0-9]*(\\.[0-9]*)?$"));
  const auto timeOk = [&](const XmlElement& e) {
    if (e.attributes.contains("time") && !time.match(e.attributes.value("time")).hasMatch())
      problems << e.tag + " has the time " + e.attributes.value("time");
  };

  // A wrong root stops the check here, so this is then the only problem listed.
  if (root.tag != "testsuites") return {"the root is " + root.tag + ", not testsuites"};
  allowed(root, {"name", "time", "tests", "failures", "errors"});
  children(root, {"testsuite"});
  timeOk(root);
  int allTests = 0, allFailures = 0, allErrors = 0;
  for (const XmlElement& suite : root.All("testsuite")) {
    allowed(suite, {"name", "tests", "failures", "errors", "group", "time", "skipped", "timestamp",
                    "hostname", "id", "package", "file", "log", "url"});
    required(suite, {"name", "tests", "failures", "errors"});
    children(suite, {"properties", "testcase", "system-out", "system-err"});
    timeOk(suite);
    for (const XmlElement& properties : suite.All("properties")) {
      allowed(properties, {});
      children(properties, {"property"});
      // Every child gets the property checks, so a stray non-property child is reported again
      // here, beyond the report from the line above.
      for (const XmlElement& property : properties.children) {
        allowed(property, {"name", "value"});
        required(property, {"name", "value"});
        if (!property.children.isEmpty()) problems << "a property holds elements";
      }
    }
    int failures = 0, errors = 0, skipped = 0;
    for (const XmlElement& testCase : suite.All("testcase")) {
      allowed(testCase, {"name", "classname", "time"});
      required(testCase, {"name"});
      children(testCase, {"failure", "error", "skipped", "system-out", "system-err"});
      timeOk(testCase);
      for (const XmlElement& child : testCase.children) {
        if (child.tag == "failure" || child.tag == "error" || child.tag == "skipped")
          allowed(child, {"type", "message"});
      }
      // Counts are per element, so a case holding two failure elements adds 2 to the suite's
      // failures.
      failures += int(testCase.All("failure").size());
      errors += int(testCase.All("error").size());
      skipped += int(testCase.All("skipped").size());
    }
    const int tests = int(suite.All("testcase").size());
    // The counts are compared as text, so a stated "03" for three cases is reported as wrong.
    if (suite.attributes.value("tests") != QString::number(tests))
      problems << "the suite " + suite.attributes.value("name") + " counts its tests wrong";
    if (suite.attributes.value("failures") != QString::number(failures))
      problems << "the suite " + suite.attributes.value("name") + " counts its failures wrong";
    if (suite.attributes.value("errors") != QString::number(errors))
      problems << "the suite " + suite.attributes.value("name") + " counts its errors wrong";
    // Skipped is checked only when the suite states it; the root may not state it at all.
    if (suite.attributes.contains("skipped") &&
        suite.attributes.value("skipped") != QString::number(skipped))
      problems << "the suite " + suite.attributes.value("name") + " counts its skipped wrong";
    allTests += tests;
    allFailures += failures;
    allErrors += errors;
  }
  // The root's totals are optional; when given they must equal the sums over all suites, e.g.
  // suites of 2 and 3 cases need tests="5".
  if (root.attributes.contains("tests") &&
      root.attributes.value("tests") != QString::number(allTests))
    problems << "testsuites counts its tests wrong";
  if (root.attributes.contains("failures") &&
      root.attributes.value("failures") != QString::number(allFailures))
    problems << "testsuites counts its failures wrong";
  if (root.attributes.contains("errors") &&
      root.attributes.value("errors") != QString::number(allErrors))
    problems << "testsuites counts its errors wrong";
  return problems;
}

}  // namespace zel::test
