#pragma once

#include <QtGlobal>

#include <functional>

struct QMetaObject;

// Counts the live QObjects of the whole process per class, through QtCore's object add and
// remove hooks (the hooks debugging tools use; earlier users of them keep being called). An
// object is counted under its most derived class that has a meta-object; the class is looked up
// when the counts are read, because while an object is being constructed it is not yet of its
// final class. Objects created before ClassMonitorInstall are not counted.
//
// Every thread creating or destroying an object takes the monitor's lock once.

// Installs the hooks; true when counting is active (also when it already was).
bool ClassMonitorInstall();
// Removes the hooks (putting back what was there before) and forgets the counted objects,
// giving back the memory it kept them in.
void ClassMonitorRemove();
bool ClassMonitorActive();

// Calls ACallback with each class that has live counted objects and their number, until it
// returns false. The callback runs outside the lock and may create and free objects.
using TClassInstanceCallback = std::function<bool(const QMetaObject* AClass, int ACount)>;
void EnumClassInstances(const TClassInstanceCallback& ACallback);

// The live counted objects of one class (exactly that class, not its subclasses).
int ClassInstanceCount(const QMetaObject* AClass);
// The size of one instance of a class when its meta type knows it, else 0.
int ClassInstanceSize(const QMetaObject* AClass);
