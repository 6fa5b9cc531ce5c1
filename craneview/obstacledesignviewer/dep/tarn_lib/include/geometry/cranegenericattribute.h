/*
 * Stores one crane's fixed dimensions and rates as plain fields with getters and setters, unknown
 * lengths held as NaN. The Q_GADGET properties expose the values read-only, the height zero
 * converted from its std::string to a QString, and Q_DECLARE_METATYPE lets the record travel in a
 * QVariant. Equality and debug printing are declared alongside.
 */
#ifndef TARN_GEOMETRY_CRANEGENERICATTRIBUTE_H
#define TARN_GEOMETRY_CRANEGENERICATTRIBUTE_H

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <string>

// A crane's generic attribute record: jib length, height and the like, in metres.
class CraneGenericAttribute
{
    Q_GADGET
    Q_PROPERTY(double hoistArmLenth READ hoistArmLenth)
    Q_PROPERTY(double craneHeight READ craneHeight)
    Q_PROPERTY(quint32 hoistRate READ hoistRate)
    Q_PROPERTY(double hoistArmWidth READ hoistArmWidth)
    Q_PROPERTY(double safeDistance READ safeDistance)
    Q_PROPERTY(QString heightzero READ heightzeroText)

public:
    // The safety distance a crane keeps until its work set gives one.
    static constexpr double defaultSafeDistance = 5.0;
    // The height-zero reference text a work set falls back to when it gives none.
    static constexpr const char *defaultHeightzero = "top";

    // Unknown lengths are NaN until a work set gives them.
    explicit CraneGenericAttribute(double hoistArmLenth = qQNaN(), double craneHeight = qQNaN(),
                                   uint32_t hoistRate = 0, double hoistArmWidth = 0.0,
                                   double safeDistance = defaultSafeDistance);
    CraneGenericAttribute(const CraneGenericAttribute &other);
    // Member-wise assignment, the std::string included.
    CraneGenericAttribute &operator=(const CraneGenericAttribute &other) = default;
    ~CraneGenericAttribute();

    // The length getters return references into the record, valid while it lives.
    const double &hoistArmLenth() const { return _hoistArmLenth; }
    const double &craneHeight() const { return _craneHeight; }
    // The hoist rate is a whole number that defaults to 0, unlike the lengths, which default to
    // NaN.
    uint32_t hoistRate() const { return _hoistRate; }
    const double &hoistArmWidth() const { return _hoistArmWidth; }
    const double &safeDistance() const { return _safeDistance; }
    // heightzero gives the stored text; heightzeroText converts it on each call for the heightzero
    // property.
    const std::string &heightzero() const { return _heightzero; }
    QString heightzeroText() const { return QString::fromStdString(_heightzero); }

    // The setters store values as given, NaN and negatives included; no range is checked.
    void setHoistArmLenth(const double &value) { _hoistArmLenth = value; }
    void setCraneHeight(const double &value) { _craneHeight = value; }
    void setHoistRate(uint32_t value) { _hoistRate = value; }
    void setHoistArmWidth(const double &value) { _hoistArmWidth = value; }
    void setSafeDistance(const double &value) { _safeDistance = value; }
    // Takes the text by value and moves it in, so an rvalue argument is not copied twice.
    void setHeightzero(std::string value) { _heightzero = std::move(value); }

    // Field by field; lengths compare fuzzily and two unknown (NaN) values are equal.
    bool operator==(const CraneGenericAttribute &other) const;
    // Defined through operator==, so the two always agree.
    bool operator!=(const CraneGenericAttribute &other) const { return !(*this == other); }

private:
    // NaN here means unknown, as the constructor defaults show.
    double _hoistArmLenth;
    double _craneHeight;
    uint32_t _hoistRate;
    double _hoistArmWidth;
    double _safeDistance;
    std::string _heightzero;
};

Q_DECLARE_METATYPE(CraneGenericAttribute)

QDebug operator<<(QDebug debug, const CraneGenericAttribute &attribute);

#endif // TARN_GEOMETRY_CRANEGENERICATTRIBUTE_H
